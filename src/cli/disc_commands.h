#pragma once

#include "cli/cli_session.h"

namespace korvala::cli {

// Each prints its result on standard output and gives the exit status.
int RunDrives(Session& session, const ParsedCommand& command);
int RunToc(Session& session, const ParsedCommand& command);
int RunLookup(Session& session, const ParsedCommand& command);

// Texts of the CDDB module are ISO-8859-1; the terminal gets UTF-8.
std::string Utf8FromLatin1(const std::string& text);

} // namespace korvala::cli
