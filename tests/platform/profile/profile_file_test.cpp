/*
 * Tests an INI reader and writer at two levels: ProfileFile, which parses and edits text in
 * memory, and the functions that load a path, look up or change one entry and store the result.
 * One untidy sample serves the lookups, the integers and the edits, so the same bytes show what is
 * read and what must survive a write. The tests on disk also look at inode numbers, folder
 * contents and permission bits, because how the file is replaced matters as much as its text.
 */
#include "profile/profile_file.h"
#include "temp_home.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvala::profile {
namespace {

// Binary mode keeps the line ends as stored. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lines that a strict parser would reject sit between valid ones: an entry before any section, an
// empty key, bare text, a header without its bracket and a repeated section. The \xF6 byte is not
// valid UTF-8 and has to pass through unchanged.
const char kSample[] = "; cd player database\r\n"
                       "orphan=before any section\r\n"
                       "[32519]\r\n"
                       "  Artist  =  The Band  \r\n"
                       "TITLE=First\r\n"
                       "title=Second\r\n"
                       "; 0=commented out\r\n"
                       "numtracks=12abc\r\n"
                       "=no key\r\n"
                       "just text\r\n"
                       "[ABCDE\r\n"
                       "0=unclosed section\r\n"
                       "[32519]\r\n"
                       "year=in a second section of the same name\r\n"
                       "[Other]\r\n"
                       "neg=-3\r\n"
                       "big=99999999999\r\n"
                       "empty=\r\n"
                       "latin=Bj\xF6rk\r\n";

TEST(ProfileFile, Lookups) {
    const ProfileFile file = ProfileFile::Parse(kSample);
    const struct {
        const char *section, *key;
        std::optional<std::string> value;
    } cases[] = {
        {"32519", "ARTIST", "The Band"},
        {"32519", "title", "First"}, // the first key of a name wins
        {"32519", "0", std::nullopt},
        {"32519", "year", std::nullopt}, // only the first section of a name is read
        {"32519", "orphan", std::nullopt},
        {"abcde", "0", "unclosed section"},
        {"other", "EMPTY", ""},
        {"OTHER", "latin", "Bj\xF6rk"},
        {"missing", "x", std::nullopt},
    };
    // Comparing optionals separates a key with an empty value, which gives "", from a missing key,
    // which gives nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(file.Get(c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(file.GetString("missing", "x", "Track 3"), "Track 3");
}

TEST(ProfileFile, Integers) {
    const ProfileFile file = ProfileFile::Parse(kSample);
    // Leading digits count, so "12abc" is 12. Text, a negative number and an empty value give 0,
    // and a number too large stops at INT_MAX. The default 7 appears just for the absent key.
    const struct {
        const char *section, *key;
        int value;
    } cases[] = {
        {"32519", "NUMTRACKS", 12}, {"32519", "artist", 0}, {"other", "neg", 0},
        {"other", "big", INT_MAX},  {"other", "empty", 0},  {"other", "absent", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.GetInt(c.section, c.key, 7), c.value) << c.key;
}

TEST(ProfileFile, WritesKeepEverythingElse) {
    ProfileFile file = ProfileFile::Parse(kSample);
    ASSERT_TRUE(file.Set("32519", "artist", "New Band"));
    ASSERT_TRUE(file.Set("32519", "1", "Added"));
    ASSERT_TRUE(file.Set("New", "k", "v"));
    std::string expected = kSample;
    // 23 is the length of the old line without its line end. The rewritten line takes the caller's
    // spelling of the key and drops the padding.
    expected.replace(expected.find("  Artist  =  The Band  "), 23, "artist=New Band");
    // A new key goes to the end of the first [32519] section, the one lookups read, and not into
    // the later section of that name.
    expected.insert(expected.find("[ABCDE"), "1=Added\r\n");
    expected += "[New]\r\nk=v\r\n";
    EXPECT_EQ(file.Text(), expected);
    EXPECT_EQ(ProfileFile::Parse(file.Text()).Get("32519", "1"), "Added");
}

TEST(ProfileFile, KeepsTheFilesLineEnds) {
    ProfileFile unix = ProfileFile::Parse("[a]\nx=1\n\n[b]\ny=2\n");
    // The new line goes before the blank line that closes the section, and ends in \n like the
    // rest of the file.
    ASSERT_TRUE(unix.Set("a", "z", "3"));
    EXPECT_EQ(unix.Text(), "[a]\nx=1\nz=3\n\n[b]\ny=2\n");
    // Stray carriage returns before a line end go with it, so a rewrite is stable.
    const std::string odd = ProfileFile::Parse("[a]\nk=v\r\r\n").Text();
    EXPECT_EQ(odd, "[a]\nk=v\n");
    EXPECT_EQ(ProfileFile::Parse(odd).Text(), odd);
    // With no text to copy a line end from, CRLF is used.
    ProfileFile fresh;
    ASSERT_TRUE(fresh.Set("a", "x", "1"));
    EXPECT_EQ(fresh.Text(), "[a]\r\nx=1\r\n");
}

TEST(ProfileFile, NamesAndValuesCannotBreakTheFormat) {
    ProfileFile file;
    // Each CR or LF in a value turns into one space, so "\r\n" becomes two and "[evil]" cannot
    // start a line of its own.
    ASSERT_TRUE(file.Set("s", "k", "one\r\n[evil]\nk=two\rend"));
    EXPECT_EQ(file.Get("s", "k"), "one  [evil] k=two end");
    EXPECT_FALSE(file.Get("evil", "k").has_value());
    // Names are refused rather than altered, since a changed name could not be looked up again
    // under the one given. These would be empty, split the line, close the header early or lose
    // their outer spaces.
    for (const char* bad : {"", "a\nb", "a]b", " lead"})
        EXPECT_FALSE(file.Set(bad, "k", "v")) << bad;
    for (const char* bad : {"", "a=b", "[x", ";c", "a\rb", "trail "})
        EXPECT_FALSE(file.Set("s", bad, "v")) << bad;
    // The refused calls left no trace, not even an empty section.
    EXPECT_EQ(file.Text(), "[s]\r\nk=one  [evil] k=two end\r\n");
}

TEST(ProfileFile, WriteReplacesTheFileAtomically) {
    test::TempHome home;
    // Neither folder exists yet; the first write has to create both.
    const std::string folder = home.path().toStdString() + "/deep/er";
    const std::string path = folder + "/cdplayer.ini";
    ASSERT_TRUE(WritePrivateProfileString("32519", "numtracks", "2", path));
    EXPECT_EQ(ReadAll(path), "[32519]\r\nnumtracks=2\r\n");
    struct stat before {};
    // The inode number tells a replaced file from one rewritten in place, which the text alone
    // cannot show.
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    ASSERT_TRUE(WritePrivateProfileString("32519", "ARTIST", "x", path));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // a new file took the name
    EXPECT_EQ(GetPrivateProfileInt("32519", "NUMTRACKS", 0, path), 2);
    EXPECT_EQ(GetPrivateProfileString("32519", "artist", "", path), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind

    // A target that cannot be replaced: the write fails and leaves nothing behind.
    const std::string blocked = folder + "/blocked";
    // A directory with something in it cannot be replaced by renaming a file onto it, even by
    // root.
    std::filesystem::create_directories(blocked + "/inside");
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", blocked));
    // The two entries are cdplayer.ini and the blocked directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2);
    EXPECT_EQ(GetPrivateProfileString("a", "b", "default", folder + "/missing.ini"), "default");
}

// Runs `body` in a child process as an unprivileged user when the test runs as root, so that
// file permissions apply; returns the child's exit status (0 when every check passed).
int RunUnprivileged(const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped first because the process may no longer change it once it has given
        // up root.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Besides the body's 0 or 1, 3 means that the privileges could not be dropped and 2 that the
    // child was killed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

TEST(ProfileFile, AFileThatCannotBeReadIsNeverWrittenOver) {
    char folderTemplate[] = "/tmp/korvala-profile-XXXXXX";
    ASSERT_NE(::mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    // mkdtemp makes the folder private to its owner, so it is opened up for the unprivileged child
    // to create files in it.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::string path = folder + "/cdplayer.ini";
    const std::string entries = "[32519]\r\nartist=The Band\r\nnumtracks=2\r\n";
    const int status = RunUnprivileged([&] {
        {
            // The inner block closes the stream, so the entries are on disk before the mode
            // changes. The child creates the file itself and therefore owns it, which chmod
            // requires.
            std::ofstream out(path, std::ios::binary);
            out << entries;
        }
        // Write-only: reading fails while writing would still be permitted, so the entries survive
        // only if the code itself declines to write.
        if (::chmod(path.c_str(), 0200) != 0)
            return false;
        const ProfileFile loaded = ProfileFile::Load(path);
        // Both parts are needed: the load has to report its error, and the write has to refuse
        // instead of treating the file as empty.
        const bool refused =
            !loaded.LoadError().empty() && !WritePrivateProfileString("1", "artist", "x", path);
        ::chmod(path.c_str(), 0600);
        return refused;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(path), entries); // untouched
    std::filesystem::remove_all(folder);
}

TEST(ProfileFile, RewriteKeepsTheFilesMode) {
    test::TempHome home;
    const std::string path = home.path().toStdString() + "/cdplayer.ini";
    ASSERT_TRUE(WritePrivateProfileString("1", "a", "b", path));
    // A rewrite puts a new file under the name, so this mode has to be carried over from the old
    // one.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WritePrivateProfileString("1", "c", "d", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace
} // namespace korvala::profile
