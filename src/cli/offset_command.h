#pragma once

#include "cli/cli_session.h"

#include <optional>

namespace korvala::cli {

// Gives the reader the read offset stored for the model of `drive`. Nothing, after the
// message, when the settings cannot be read.
std::optional<int> UseStoredReadOffset(Session& session, int drive);

// korvala-cli offset [show | set SAMPLES | find [--store]] [--drive D]: the read offset stored
// for the drive's model, shown, changed, or found from the AccurateRip database.
int RunOffset(Session& session, const ParsedCommand& command);

} // namespace korvala::cli
