#pragma once

#include "cli/cli_session.h"

namespace korvala::cli {

// korvala-cli verify-log FILE: whether a rip log is as it was written.
int RunVerifyLog(Session& session, const ParsedCommand& command);

} // namespace korvala::cli
