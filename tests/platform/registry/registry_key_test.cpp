// The settings key in its REGEDIT4 file: types, escaping, keeping what is not ours, errors,
// concurrent writers and a writer killed mid-write.
#include "files/atomic_file.h"
#include "registry/reg_file.h"
#include "registry/registry_key.h"

#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvala::registry {
namespace {

const std::string kKey(kSettingsKey);

// Gives each test a fresh folder. The conf directory inside it does not exist at first, so the
// first write also has to create it.
class RegistryKeyTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/conf/user.reg";

    std::string Read() const {
        std::string text;
        bool missing = false;
        EXPECT_TRUE(files::ReadWholeFile(path, text, missing));
        return text;
    }
    // ASSERT_TRUE in a helper returns from the helper alone; the test records the failure but runs
    // on.
    void Write(std::string_view text) const { ASSERT_TRUE(files::WriteFileAtomically(path, text)); }
    // Returns a new object on each call, so a value read through it must come from the file and
    // not from what an earlier key remembers.
    RegistryKey Key() const { return RegistryKey(path, kKey); }
};

TEST_F(RegistryKeyTest, OpeningCreatesTheKeyAndValuesComeBackWithTheirTypes) {
    RegistryKey key = Key();
    ASSERT_TRUE(key.OpenKey()) << key.LastError();
    // Opening a key in a missing file writes the header and an empty section at once, before any
    // value exists.
    EXPECT_EQ(Read(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n");

    ASSERT_TRUE(key.WriteInteger("Samples", 31));
    ASSERT_TRUE(key.WriteInteger("Negative", -1));
    ASSERT_TRUE(key.WriteString("Path", "C:\\Music \"best\" \xc3\xa9t\xc3\xa9"));
    ASSERT_TRUE(key.WriteString("Empty", ""));
    ASSERT_TRUE(key.WriteInteger("SAMPLES", 320000)); // names ignore case and keep their spelling
    // The second write to Samples changed its line in place and kept the first spelling. 320000 is
    // 0x4e200, padded to eight digits, and -1 is stored as its two's complement, ffffffff. Quotes
    // and backslashes gain a backslash, while the UTF-8 bytes go in as they are.
    EXPECT_EQ(Read(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n"
                      "\"Samples\"=dword:0004e200\n"
                      "\"Negative\"=dword:ffffffff\n"
                      "\"Path\"=\"C:\\\\Music \\\"best\\\" \xc3\xa9t\xc3\xa9\"\n"
                      "\"Empty\"=\"\"\n");

    RegistryKey again = Key();
    std::optional<int32_t> number;
    std::optional<std::string> text;
    ASSERT_TRUE(again.ReadInteger("SAMPLES", number));
    EXPECT_EQ(number, 320000);
    ASSERT_TRUE(again.ReadInteger("Negative", number));
    EXPECT_EQ(number, -1);
    ASSERT_TRUE(again.ReadString("Path", text));
    EXPECT_EQ(text, "C:\\Music \"best\" \xc3\xa9t\xc3\xa9");
    ASSERT_TRUE(again.ReadString("Empty", text));
    EXPECT_EQ(text, "");
    // A missing value is not an error: the call succeeds and empties the optional, which still
    // held the text of the previous read. False is kept for real failures.
    ASSERT_TRUE(again.ReadString("Missing", text));
    EXPECT_FALSE(text.has_value());
    ASSERT_TRUE(again.ReadInteger("Missing", number));
    EXPECT_FALSE(number.has_value());
}

TEST_F(RegistryKeyTest, ARewriteKeepsEverythingThatIsNotTheValueWritten) {
    // Holds what a rewrite could easily damage: CRLF line ends, comments, hex data continued over
    // two lines, a default value, and the name Samples under another key and under a subkey. The
    // key itself is in lower case and must still be recognised.
    const std::string before = "REGEDIT4\r\n"
                               "\r\n"
                               "; kept by hand\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                               "\"Bin\"=hex:01,02,\\\r\n"
                               "  03,04\r\n"
                               "\"Samples\"=\"not ours\"\r\n"
                               "\r\n"
                               "[hkey_current_user\\software\\tarvik]\r\n"
                               "\"Channel\" = dword:3   \r\n"
                               "; a note\r\n"
                               "\"Blob\"=hex(2):41,00,\\\r\n"
                               "  00,00\r\n"
                               "@=\"default\"\r\n"
                               "\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Tarvik\\Sub]\r\n"
                               "\"Samples\"=dword:00000009\r\n";
    Write(before);
    RegistryKey key = Key();
    std::optional<int32_t> channel, samples;
    // Spaces around the equals sign and after the number are accepted, as is a dword with fewer
    // than eight digits.
    ASSERT_TRUE(key.ReadInteger("Channel", channel)) << key.LastError();
    EXPECT_EQ(channel, 3);
    ASSERT_TRUE(key.ReadInteger("Samples", samples));
    EXPECT_FALSE(samples.has_value()) << "values of other keys are not ours";

    ASSERT_TRUE(key.WriteInteger("Samples", 2));
    ASSERT_TRUE(key.WriteString("Blob", "now text"));
    std::string after = before;
    // The old value covers two physical lines, and both have to go. Leaving the continuation
    // behind would make a line that belongs to no value.
    after.replace(after.find("\"Blob\""), std::string("\"Blob\"=hex(2):41,00,\\\r\n  00,00").size(),
                  "\"Blob\"=\"now text\"");
    // A new value follows the last line of its own section, before the blank line. The + 2 steps
    // over the CRLF that ends the default value's line.
    after.insert(after.find("\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvik\\Sub]") + 2,
                 "\"Samples\"=dword:00000002\r\n");
    EXPECT_EQ(Read(), after);
}

// The write has to change the same line that the read picks, the last one; changing the first
// would leave the old value in effect. The earlier duplicate stays as it was.
TEST_F(RegistryKeyTest, TheLastOfTwoLinesOfOneNameWins) {
    Write("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=dword:1\n\"a\"=dword:2\n");
    RegistryKey key = Key();
    std::optional<int32_t> value;
    ASSERT_TRUE(key.ReadInteger("A", value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(key.WriteInteger("A", 3));
    EXPECT_EQ(
        Read(),
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=dword:1\n\"a\"=dword:00000003\n");
}

TEST_F(RegistryKeyTest, AValueOfTheWrongTypeNamesTheFileTheLineAndTheValue) {
    // Lines count from 1 and blank ones are included, so the header is 1, the key 3 and Samples 4.
    Write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"Samples\"=\"1\"\n"
          "\"Server\"=dword:00000050\n\"Bin\"=hex:00\n");
    RegistryKey key = Key();
    std::optional<int32_t> number;
    std::optional<std::string> text;
    EXPECT_FALSE(key.ReadInteger("Samples", number));
    EXPECT_EQ(key.LastError(), "Invalid settings file " + path +
                                   ", line 4: \"Samples\" is not a number: \"Samples\"=\"1\"");
    EXPECT_FALSE(key.ReadString("Server", text));
    EXPECT_EQ(key.LastError(), "Invalid settings file " + path +
                                   ", line 5: \"Server\" is not a text: \"Server\"=dword:00000050");
    // Hex data is neither a number nor a text, yet the file still parses; the error arises when
    // the value is asked for as a number.
    EXPECT_FALSE(key.ReadInteger("Bin", number));
    EXPECT_NE(key.LastError().find("line 6: \"Bin\""), std::string::npos) << key.LastError();
    // Writing another type over a value is allowed, as in the registry.
    ASSERT_TRUE(key.WriteInteger("Server", 1));
    EXPECT_TRUE(key.ReadInteger("Server", number));
}

TEST_F(RegistryKeyTest, ALineThatCannotBeReadIsAnErrorAndTheFileIsNeverWrittenOver) {
    struct Case {
        const char* text;
        int line;
        const char* shown;
    };
    const Case cases[] = {
        {"REGEDIT5\n", 1, "REGEDIT5"},
        {"[HKEY_CURRENT_USER\\Software\\Tarvik]\n", 1, "[HKEY_CURRENT_USER\\Software\\Tarvik]"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=dword:zz\n", 3, "\"A\"=dword:zz"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=dword:123456789\n", 3,
         "\"A\"=dword:123456789"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=dword:\n", 3, "\"A\"=dword:"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=\"open\n", 3, "\"A\"=\"open"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=\"a\\tb\"\n", 3,
         "\"A\"=\"a\\tb\""},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"=\"a\" x\n", 3, "\"A\"=\"a\" x"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\nSamples=1\n", 3, "Samples=1"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\n\"A\"=hex:0g\n", 4, "\"A\"=hex:0g"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n\"A\"\x01=1\n", 3, "\"A\"\\x01=1"},
    };
    for (const Case& c : cases) {
        Write(c.text);
        RegistryKey key = Key();
        std::optional<int32_t> value;
        EXPECT_FALSE(key.ReadInteger("A", value)) << c.text;
        const std::string expected =
            "Invalid settings file " + path + ", line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(key.LastError().substr(0, expected.size()), expected) << c.text;
        EXPECT_NE(key.LastError().find(c.shown), std::string::npos) << key.LastError();
        // B has nothing to do with the bad line, but a write stores the whole file again, so one
        // unreadable line blocks every value. Opening fails for the same reason instead of
        // starting a new file.
        EXPECT_FALSE(key.WriteInteger("B", 1)) << c.text;
        EXPECT_FALSE(key.OpenKey()) << c.text;
        EXPECT_EQ(Read(), c.text);
    }
}

TEST_F(RegistryKeyTest, ATextWithALineBreakIsRefusedAndNothingIsWritten) {
    RegistryKey key = Key();
    ASSERT_TRUE(key.WriteString("Path", "/music"));
    const std::string before = Read();
    // The explicit length keeps the zero byte in the third text; built from the literal alone, the
    // view would stop before it.
    for (const std::string_view bad :
         {std::string_view("/a\nb"), std::string_view("/a\rb"), std::string_view("/a\0b", 4)}) {
        EXPECT_FALSE(key.WriteString("Path", bad));
        EXPECT_NE(key.LastError().find("\"Path\""), std::string::npos);
        // The value written earlier stays in force, since the check comes before the file is
        // touched.
        EXPECT_EQ(Read(), before);
    }
}

// Each child writes its own values one at a time while the other does the same.
TEST_F(RegistryKeyTest, TwoProgramsWritingAtOnceLoseNothing) {
    // A write reads the file, changes one line and stores everything again. If two processes
    // overlapped between reading and storing, the later one would drop the other's line, so many
    // short writes are made to provoke that.
    constexpr int kWrites = 60;
    std::vector<pid_t> children;
    for (const char prefix : {'A', 'B'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child ends with _exit, so it skips the fixture's destructor; otherwise QTemporaryDir
        // could remove the folder while the other processes still use it.
        if (pid == 0) {
            RegistryKey key(path, kKey);
            bool ok = true;
            // The write stands before "&& ok", so it is carried out even after an earlier one has
            // failed.
            for (int i = 0; i < kWrites; ++i)
                ok = key.WriteInteger(std::string(1, prefix) + std::to_string(i), i) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // Both children must have finished before the values are read, or some might simply not be
        // written yet.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey key = Key();
    for (const char prefix : {'A', 'B'}) {
        for (int i = 0; i < kWrites; ++i) {
            std::optional<int32_t> value;
            // All 120 values have to be there, 60 from each child.
            ASSERT_TRUE(key.ReadInteger(std::string(1, prefix) + std::to_string(i), value));
            EXPECT_EQ(value, i) << prefix << i;
        }
    }
}

// A writer killed at any moment leaves the old file or the new one, whole.
TEST_F(RegistryKeyTest, AWriterKilledMidWriteLeavesAWholeFile) {
    // 4 MiB makes a write last long enough for a kill to land in the middle of it.
    constexpr std::size_t kSize = 4 << 20;
    const std::string a(kSize, 'a');
    const std::string b(kSize, 'b');
    {
        RegistryKey key = Key();
        // Puts a complete file in place first, so the check holds even if the first child is
        // killed before it finishes a write.
        ASSERT_TRUE(key.WriteString("Big", a));
    }
    // The delay before the kill grows from 2 ms to 79 ms, so the signal hits different stages of
    // the writing.
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            RegistryKey key(path, kKey);
            // Starts with b and alternates, so consecutive writes differ. The loop has no end of
            // its own; the child leaves it by a failed write or by the signal.
            for (int i = 0;; ++i) {
                if (!key.WriteString("Big", i % 2 ? a : b))
                    ::_exit(1);
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 7000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // This also checks recovery: if something left by the writer killed in the previous round
        // stopped later writes, the child would exit with 1 instead of dying from the signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

        RegistryKey key = Key();
        std::optional<std::string> value;
        ASSERT_TRUE(key.ReadString("Big", value)) << key.LastError();
        // The full 4 MiB is compared, so a shortened value or a mixture of both letters fails.
        ASSERT_TRUE(value == a || value == b) << "round " << round;
    }
}

TEST(RegFileText, ValuesWrittenAreValuesReadBack) {
    RegFile file(kKey);
    // Names are escaped just like texts, so quotes and a trailing backslash in a name must survive
    // the round trip too.
    file.SetString("Name \"quoted\" \\", "value \\ \"x\"");
    file.SetDword("N", 0x1f);
    // The writer has to put this name in quotes, because a bare @ in the file stands for the
    // default value.
    file.SetDword("@", 5); // a value named "@", not the key's default value
    std::string error;
    RegFile reread(kKey);
    ASSERT_TRUE(reread.Parse(file.Text(), error)) << error;
    // Find takes the unescaped name and ignores case, as the key's own reads do.
    const RegValue* text = reread.Find("name \"QUOTED\" \\");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "value \\ \"x\"");
    EXPECT_EQ(reread.Find("N")->dword, 0x1fu);
    ASSERT_NE(reread.Find("@"), nullptr);
    EXPECT_EQ(reread.Find("@")->dword, 5u);
    // The number is written as eight lower-case hex digits whatever its size.
    EXPECT_EQ(DwordLine("N", 0x1f), "\"N\"=dword:0000001f");
}

} // namespace
} // namespace korvala::registry
