// The command line's shape: help, version, and refusals of malformed command lines.
#include "cli/command_line.h"
#include "cli_process.h"
#include "temp_home.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace korvala {
namespace {

using test::CliProcess;

// Checks the command line from outside and inside. The first three tests send arguments through
// CliProcess::Run or walk the table from cli::Commands(), then search the captured output or the
// manual pages for expected text. Because the table drives the loops, a new command or option must
// also appear in the help and in both manual pages before these tests pass. The last test calls
// the track list parser directly.
TEST(CliUsage, StatusAndStreamOfEachForm) {
    const struct {
        std::vector<std::string> args;
        // Refusals, including an empty command line, end with 2; help and version requests end
        // with 0.
        int status;
        bool onStdout;
        std::string text;
    } cases[] = {
        {{}, 2, false, "Usage: korvala-cli COMMAND"},
        {{"--help"}, 0, true, "Usage: korvala-cli COMMAND"},
        {{"--version"}, 0, true, "korvala-cli 1.0\n"},
        {{"frobnicate"}, 2, false, "unknown command 'frobnicate'"},
        {{"--frob"}, 2, false, "unknown option '--frob'"},
        {{"toc", "--bogus"}, 2, false, "toc: unknown option '--bogus'"},
        {{"toc", "--drive"}, 2, false, "toc: option '--drive' needs a value"},
        {{"toc", "--json=yes"}, 2, false, "toc: option '--json' takes no value"},
        {{"drives", "extra"}, 2, false, "drives: unexpected argument 'extra'"},
        {{"lookup", "--port", "http"}, 2, false, "lookup: 'http' is not a TCP port"},
        {{"lookup", "--port=70000"}, 2, false, "lookup: '70000' is not a TCP port"},
        {{"lookup", "--email", "a b@c"}, 2, false, "lookup: 'a b@c' is not an e-mail address"},
        {{"help", "rip"}, 0, true, "Usage: korvala-cli rip"},
        {{"toc", "--drive", "1", "-h"}, 0, true, "Usage: korvala-cli toc"},
    };
    // Declared outside the loop, so one temporary home lasts through all the runs.
    test::TempHome home;
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& arg : c.args)
            joined += arg + " ";
        SCOPED_TRACE(joined);
        const CliProcess::Result result = CliProcess::Run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        const std::string& stream = c.onStdout ? result.out : result.err;
        // A substring match: the row gives only the telling part, and the text around it may
        // change.
        EXPECT_NE(stream.find(c.text), std::string::npos) << stream;
        // Nothing meant for a script reaches standard output on a refusal.
        if (c.status != 0) {
            EXPECT_EQ(result.out, "");
        }
    }
}

// Every option a command accepts is in its --help and in the manual page.
TEST(CliUsage, HelpAndManualPageNameEveryOption) {
    std::ifstream file(KORVALA_CLI_MANPAGE);
    // Stops here if the page can't be opened, since every later search would fail for the same
    // reason.
    ASSERT_TRUE(file);
    std::stringstream manual;
    manual << file.rdbuf();
    test::TempHome home;
    for (const cli::CommandEntry& described : cli::Commands()) {
        const std::string command(described.name);
        SCOPED_TRACE(command);
        const CliProcess::Result help = CliProcess::Run({command, "--help"});
        ASSERT_EQ(help.status, 0);
        // rfind from position 0 can only match at the very start, so the usage line must come
        // first in the help.
        EXPECT_EQ(help.out.rfind("Usage: korvala-cli " + command, 0), 0u) << help.out;
        // The line end in the pattern keeps a longer name that starts with this one from matching.
        EXPECT_NE(manual.str().find(".B " + command + "\n"), std::string::npos);
        for (const cli::OptionEntry& option : described.options) {
            const std::string name(option.name);
            EXPECT_NE(help.out.find("--" + name), std::string::npos) << name;
            // The page's source writes each hyphen as \-, so an option named a-b is looked for as
            // \-\-a\-b.
            std::string roff = "\\-\\-";
            for (char c : name)
                roff += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(manual.str().find(roff), std::string::npos) << name;
        }
    }
}

// The German manual page keeps up with the commands and options as well.
TEST(CliUsage, GermanManualPageNamesEveryCommandAndOption) {
    std::ifstream file(KORVALA_CLI_MANPAGE_DE);
    ASSERT_TRUE(file);
    std::stringstream manual;
    manual << file.rdbuf();
    // A German heading word, which shows that the translated page was opened.
    EXPECT_NE(manual.str().find("Benutzerbefehle"), std::string::npos);
    for (const cli::CommandEntry& described : cli::Commands()) {
        const std::string command(described.name);
        SCOPED_TRACE(command);
        EXPECT_NE(manual.str().find(".B " + command + "\n"), std::string::npos);
        for (const cli::OptionEntry& option : described.options) {
            std::string roff = "\\-\\-";
            for (char c : std::string(option.name))
                roff += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(manual.str().find(roff), std::string::npos) << option.name;
        }
    }
}

TEST(CliUsage, TrackLists) {
    using V = std::vector<int>;
    EXPECT_EQ(cli::ParseTrackList("1,3-5"), V({1, 3, 4, 5}));
    // Ranges are expanded, and the result is sorted without duplicates: 5, then 1 and 2, then 2
    // again gives 1, 2, 5.
    EXPECT_EQ(cli::ParseTrackList("5,1-2,2"), V({1, 2, 5}));
    EXPECT_EQ(cli::ParseTrackList("99"), V({99}));
    // Refused as a whole, with no partial list: numbers outside 1 to 99, a falling range, a
    // missing number, a letter, a space or a stray hyphen.
    for (const char* bad : {"", "0", "100", "3-1", "1,", ",1", "1-", "a", "1 2", "-3", "1--2"})
        EXPECT_FALSE(cli::ParseTrackList(bad)) << bad;
}

} // namespace
} // namespace korvala
