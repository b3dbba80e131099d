#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvala::cli {

// Runs korvala-cli with `args` (without the program name); gives the exit status.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace korvala::cli
