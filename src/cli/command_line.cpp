/*
 * Checks the arguments against one table of subcommands and turns them into a ParsedCommand, or
 * into an error text at the first argument that doesn't fit. Parsing has two stages that share one
 * index: global options up to the subcommand's name, then that subcommand's own options and
 * operands. The number and track list readers at the end are separate helpers for checking values;
 * ParseTrackList is built on ParseInteger.
 */
#include "cli/command_line.h"

#include "cli/cli_text.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace korvala::cli {

const std::vector<CommandEntry>& Commands() {
    // In an option, true means it takes a value; the last flag of an entry says whether operands
    // are accepted. The table is built once and lives until exit, so the pointers FindCommand and
    // FindOption give into it stay valid.
    static const std::vector<CommandEntry> commands = {
        {"drives", {{"json"}}, false},
        {"toc", {{"drive", true}, {"json"}}, false},
        {"lookup",
         {{"drive", true},
          {"server", true},
          {"port", true},
          {"cgi", true},
          {"email", true},
          {"local-only"},
          {"source", true},
          {"json"}},
         false},
        {"rip",
         {{"drive", true},
          {"tracks", true},
          {"format", true},
          {"opus-bitrate", true},
          {"cover", true},
          {"output", true},
          {"no-lookup"},
          {"name", true},
          {"source", true},
          {"match", true},
          {"choose"},
          {"test-and-copy"}},
         false},
        {"convert",
         {{"jobs", true}, {"output", true}, {"format", true}, {"opus-bitrate", true}},
         true},
        {"offset", {{"drive", true}, {"store"}, {"server", true}, {"port", true}}, true},
        {"verify-log", {}, true},
    };
    return commands;
}

std::optional<std::string> ParsedCommand::Value(std::string_view option) const {
    // A flag that was given yields an empty string, not nothing. The map's transparent comparison
    // lets it be searched without building a std::string.
    const auto it = options.find(option);
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

namespace {

const CommandEntry* FindCommand(std::string_view name) {
    for (const CommandEntry& described : Commands()) {
        if (described.name == name)
            return &described;
    }
    return nullptr;
}

const OptionEntry* FindOption(const CommandEntry& described, std::string_view name) {
    for (const OptionEntry& option : described.options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

ParseResult Fail(std::string error) {
    return ParseResult{std::nullopt, std::move(error)};
}

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommand parsed;
    std::size_t i = 0;
    // Before the subcommand only --help and --version mean anything.
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--version") {
            parsed.version = true;
        } else if (arg.starts_with("-")) {
            return Fail(Say(Cli::tr("unknown option '%1'").arg(Arg(arg))));
        } else {
            break;
        }
    }
    // No arguments at all also end here, as a success with an empty command; the caller has to
    // handle that case.
    if (i == args.size())
        return ParseResult{std::move(parsed), {}};
    // "help rip" reads as "rip --help".
    if (args[i] == "help") {
        parsed.help = true;
        // The word after "help" must be a subcommand: "help --version" fails as an unknown
        // command. Arguments after the subcommand are still parsed and can still fail.
        if (++i == args.size())
            return ParseResult{std::move(parsed), {}};
    }
    const CommandEntry* described = FindCommand(args[i]);
    if (described == nullptr)
        return Fail(Say(Cli::tr("unknown command '%1'").arg(Arg(args[i]))));
    parsed.command = std::string(described->name);

    bool optionsEnded = false;
    for (++i; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A negative number ("-30 samples") is an operand: no option starts with a digit.
        const bool negative = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
        // A lone "-" counts as an operand. Since optionsEnded is tested first, a second "--" is an
        // operand as well.
        if (optionsEnded || !arg.starts_with("-") || arg == "-" || negative) {
            if (!described->takesOperands)
                return Fail(parsed.command + ": " +
                            Say(Cli::tr("unexpected argument '%1'").arg(Arg(arg))));
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        if (!arg.starts_with("--"))
            return Fail(parsed.command + ": " + Say(Cli::tr("unknown option '%1'").arg(Arg(arg))));
        const std::size_t equals = arg.find('=');
        // In "--jobs=4" the "=" is at index 6, so the name is the 4 characters from index 2 and
        // the value starts at 7. Only the first "=" splits, so a value may contain more of them.
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionEntry* option = FindOption(*described, name);
        if (option == nullptr)
            return Fail(parsed.command + ": " +
                        Say(Cli::tr("unknown option '%1'").arg(Arg("--" + name))));
        std::string value;
        if (option->takesValue) {
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like: "--output --format" stores
                // "--format" as the output. Advancing i keeps it from being parsed again.
                value = args[++i];
            } else {
                return Fail(parsed.command + ": " +
                            Say(Cli::tr("option '%1' needs a value").arg(Arg("--" + name))));
            }
        } else if (equals != std::string::npos) {
            return Fail(parsed.command + ": " +
                        Say(Cli::tr("option '%1' takes no value").arg(Arg("--" + name))));
        }
        parsed.options[name] = std::move(value);
    }
    return ParseResult{std::move(parsed), {}};
}

std::optional<int> ParseInteger(std::string_view text, int minimum, int maximum) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading space or "+", and reports overflow through ec. The ptr test
    // refuses trailing text such as "4x".
    if (text.empty() || ec != std::errc{} || ptr != end || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<std::vector<int>> ParseTrackList(std::string_view text) {
    // The set sorts and removes duplicates, so "3,1-3" gives 1, 2, 3.
    std::set<int> numbers;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma the item is all the remaining text. A trailing comma, as in "1,", leaves
        // an empty item, which ParseInteger refuses.
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = ParseInteger(item.substr(0, dash), 1, 99);
        // A single number is a range of one. In "1-2-3" the end is read from "2-3", which is no
        // whole number, so the list is refused; "-3" fails on its empty start.
        const auto last =
            dash == std::string_view::npos ? first : ParseInteger(item.substr(dash + 1), 1, 99);
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (int n = *first; n <= *last; ++n)
            numbers.insert(n);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return std::vector<int>(numbers.begin(), numbers.end());
}

} // namespace korvala::cli
