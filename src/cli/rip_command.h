#pragma once

#include "cli/cli_session.h"

namespace korvala::cli {

// Extraction of the chosen tracks with the window's job; gives the exit status.
int RunRip(Session& session, const ParsedCommand& command);

} // namespace korvala::cli
