/*
 * Turns a parsed command line into one command run and its exit status. Parse errors, help and
 * version requests and a missing subcommand are answered first, from the parser's result alone.
 * Only then is a Session built, which the chosen command's function uses for its streams and
 * drives.
 */
#include "cli/cli_main.h"

#include "cli/cli_session.h"
#include "cli/cli_text.h"
#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "cli/disc_commands.h"
#include "cli/help_text.h"
#include "cli/log_command.h"
#include "cli/offset_command.h"
#include "cli/rip_command.h"

namespace korvala::cli {

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.command) {
        err << "korvala-cli: " << parsed.error << '\n'
            << Say(Cli::tr("Try 'korvala-cli --help'.")) << '\n';
        return kExitUsage;
    }
    const ParsedCommand& command = *parsed.command;
    // Help is tested before version, so "--version --help" prints the help. The name is empty when
    // no subcommand was given.
    if (command.help) {
        out << HelpText(command.command);
        return kExitOk;
    }
    if (command.version) {
        out << VersionText();
        return kExitOk;
    }
    if (command.command.empty()) {
        err << HelpText({});
        return kExitUsage;
    }

    // Built only here, so help and usage errors need no core session.
    Session session(out, err);
    if (command.command == "drives")
        return RunDrives(session, command);
    if (command.command == "toc")
        return RunToc(session, command);
    if (command.command == "lookup")
        return RunLookup(session, command);
    if (command.command == "rip")
        return RunRip(session, command);
    if (command.command == "convert")
        return RunConvert(session, command);
    if (command.command == "offset")
        return RunOffset(session, command);
    if (command.command == "verify-log")
        return RunVerifyLog(session, command);
    // The parser accepts only names from Commands(), so this is reached when a name listed there
    // has no branch above.
    return session.Fail(Say(Cli::tr("%1 is not a command").arg(Arg(command.command))));
}

} // namespace korvala::cli
