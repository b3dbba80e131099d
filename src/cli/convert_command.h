#pragma once

#include "cli/cli_session.h"

namespace korvala::cli {

// WAV files to MP3, several at once, with the stored encoder settings and tag switches; gives
// the exit status.
int RunConvert(Session& session, const ParsedCommand& command);

} // namespace korvala::cli
