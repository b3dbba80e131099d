#pragma once

// The command line of korvala-cli: a subcommand, its options and its operands. Parsing only
// checks the shape; each command checks its values.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala::cli {

struct OptionEntry {
    std::string_view name; // without the leading "--"
    bool takesValue = false;
};

struct CommandEntry {
    std::string_view name;
    std::vector<OptionEntry> options;
    bool takesOperands = false;
};

// The subcommands and the options each accepts (besides --help).
const std::vector<CommandEntry>& Commands();

struct ParsedCommand {
    std::string command; // empty when only --help or --version was given
    std::map<std::string, std::string, std::less<>> options; // flags hold ""
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;

    bool Has(std::string_view option) const { return options.contains(option); }
    // The option's value, or nothing when it was not given.
    std::optional<std::string> Value(std::string_view option) const;
};

struct ParseResult {
    std::optional<ParsedCommand> command;
    std::string error; // set when `command` is empty
};

// Accepts "--name value" and "--name=value"; "--" ends the options; "-h" is "--help". An
// option given twice keeps its last value.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// A whole decimal number within [minimum, maximum]; nothing for any other text.
std::optional<int> ParseInteger(std::string_view text, int minimum, int maximum);

// "1,3-5" as the ascending, distinct numbers it names, each within [1, 99]; nothing for a
// malformed list, an empty one or a descending range.
std::optional<std::vector<int>> ParseTrackList(std::string_view text);

} // namespace korvala::cli
