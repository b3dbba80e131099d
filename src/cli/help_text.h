#pragma once

#include <string>
#include <string_view>

namespace korvala::cli {

// Exit statuses of korvala-cli, as its manual page lists them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;       // the command ran and failed
inline constexpr int kExitUsage = 2;         // the command line was wrong
inline constexpr int kExitNoConnection = 3;  // lookup: certainly no route to the server
inline constexpr int kExitInterrupted = 130; // stopped by SIGINT

// The text of "korvala-cli --help" (empty `command`) or "korvala-cli COMMAND --help".
std::string HelpText(std::string_view command);

// "korvala-cli 1.0"
std::string VersionText();

} // namespace korvala::cli
