#pragma once

#include "cli/cli_session.h"

namespace korvala::cli {

// Each prints its result on standard output and gives the exit status.
int RunDrives(Session& session, const ParsedCommand& command);
int RunToc(Session& session, const ParsedCommand& command);
int RunLookup(Session& session, const ParsedCommand& command);

} // namespace korvala::cli
