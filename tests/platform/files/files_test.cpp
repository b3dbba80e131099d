// Where the program's files live, and how they are replaced and read.

#include "files/atomic_file.h"
#include "files/xdg_paths.h"
#include "temp_home.h"
#include "unprivileged.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvala::files {
namespace {

namespace fs = std::filesystem;

// Sets or unsets one variable for the object's lifetime.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, because the pointer from getenv may
    // stop being valid once setenv or unsetenv has run. A null value unsets the variable while ""
    // sets it to an empty text, so callers can set up both cases.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Null means the variable was not set; old_ then stays empty and the destructor unsets the
        // name again.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Objects in one scope are destroyed in reverse order, so nested overrides of the same name
    // unwind to the first value.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    // A copy would restore the variable a second time, at a moment that has nothing to do with the
    // override.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(XdgPaths, EveryPathIsAbsoluteWhateverTheEnvironmentHolds) {
    test::TempHome home;
    // The fallback is taken from the account database, the expected source once HOME is unset or
    // empty.
    const std::string passwdHome = ::getpwuid(::getuid())->pw_dir;
    struct Case {
        const char* home;
        const char* config;
        const char* data;
        std::string wantConfig;
        std::string wantData;
    };
    // The table keeps h.c_str(), so h must stay alive and unchanged until the loop has ended.
    const std::string h = home.path().toStdString();
    const Case cases[] = {
        {h.c_str(), nullptr, nullptr, h + "/.config/korvala", h + "/.local/share/korvala"},
        {h.c_str(), "/x/cfg", "/x/data", "/x/cfg/korvala", "/x/data/korvala"},
        // Relative XDG values are ignored, as the XDG rules ask.
        {h.c_str(), "rel/cfg", "rel/data", h + "/.config/korvala", h + "/.local/share/korvala"},
        // No HOME: the passwd entry, for the configuration as for the data.
        {nullptr, nullptr, nullptr, passwdHome + "/.config/korvala",
         passwdHome + "/.local/share/korvala"},
        {"", "", "", passwdHome + "/.config/korvala", passwdHome + "/.local/share/korvala"},
    };
    for (const Case& c : cases) {
        // The null checks are needed because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " + (c.config ? c.config : "-"));
        // The three guards live for one pass of the loop, so no row sees the values of the row
        // before it.
        ScopedEnv homeEnv("HOME", c.home);
        ScopedEnv configEnv("XDG_CONFIG_HOME", c.config);
        ScopedEnv dataEnv("XDG_DATA_HOME", c.data);
        EXPECT_EQ(ConfigDir(), c.wantConfig);
        EXPECT_EQ(DataDir(), c.wantData);
        EXPECT_EQ(HomeDir().front(), '/');
        // Only the leading slash is checked for the music folder, as its full path also depends on
        // which folders exist.
        EXPECT_EQ(MusicDir().front(), '/');
    }
}

// Each step adds something that ranks above the previous answer, so the order matters: first
// nothing, then ~/Music, then a user-dirs entry. HOME is not set here, so the expectations need
// TempHome to have pointed it at its own folder.
TEST(XdgPaths, MusicFolderFromUserDirsElseMusicElseHome) {
    test::TempHome home;
    const std::string h = home.path().toStdString();
    EXPECT_EQ(MusicDir(), h); // no Music folder yet
    fs::create_directories(h + "/Music");
    EXPECT_EQ(MusicDir(), h + "/Music");
    fs::create_directories(h + "/Songs");
    fs::create_directories(h + "/.config");
    // $HOME goes into the file unexpanded. The last check passes only if MusicDir replaces it with
    // the home folder.
    const std::string dirs = "XDG_MUSIC_DIR=\"$HOME/Songs\"\n";
    ASSERT_TRUE(WriteFileAtomically(home.path().toStdString() + "/.config/user-dirs.dirs", dirs));
    // Set explicitly so that the lookup finds the file just written whatever the environment held.
    // The temporary string lives until the constructor returns, and setenv makes its own copy.
    ScopedEnv configEnv("XDG_CONFIG_HOME", (h + "/.config").c_str());
    EXPECT_EQ(MusicDir(), h + "/Songs");
}

TEST(AtomicFile, ReplacesKeepsTheModeAndLeavesNoTemporaryFile) {
    test::TempHome home;
    const std::string path = home.path().toStdString() + "/sub/dir/file.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "one")); // creates the folders
    // 0640 is unlike the usual mode of a new file, so a replacement that did not carry the old
    // mode over would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "two"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::string text;
    // Starts as true, so the read has to clear it.
    bool missing = true;
    ASSERT_TRUE(ReadWholeFile(path, text, missing));
    EXPECT_FALSE(missing);
    EXPECT_EQ(text, "two");
    // Counting entries catches a leftover temporary file under any name.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, AFailedReplaceLeavesTheOldFileAndNoTemporaryFile) {
    test::TempHome home;
    const std::string folder = home.path().toStdString() + "/taken";
    fs::create_directories(folder);
    // A folder where the file should be: the rename fails, nothing else changes.
    fs::create_directories(folder + "/file.txt/inner");
    // file.txt is a folder with content here, and rename cannot put a regular file over it.
    const FileResult result = WriteFileAtomically(folder + "/file.txt", "new");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    // The single entry is the folder file.txt itself; a leftover would make it two.
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, ReadTellsMissingFromUnreadable) {
    test::TempHome home;
    std::string text;
    bool missing = false;
    // An absent file counts as success with the flag set, so callers have to look at both.
    EXPECT_TRUE(ReadWholeFile(home.path().toStdString() + "/absent", text, missing));
    EXPECT_TRUE(missing);
    fs::create_directories(home.path().toStdString() + "/folder");
    // The flag is still true from the read above, so the last check shows that a failed read
    // clears it.
    const FileResult folder = ReadWholeFile(home.path().toStdString() + "/folder", text, missing);
    EXPECT_FALSE(folder);
    EXPECT_FALSE(missing);
}

// A symlinked store file is written through to its target and stays a link; one the user made
// read-only is never replaced (checked as an ordinary user: root may write anything).
TEST(AtomicFile, WritesThroughLinksAndLeavesReadOnlyFilesAlone) {
    test::TempHome home;
    const fs::path dir = home.path().toStdString();
    // Both folders are opened to everyone so that the ordinary user can reach the target and write
    // next to it. The refusal further down can then come only from the mode of the target.
    fs::permissions(dir, fs::perms::all);
    fs::create_directory(dir / "real");
    fs::permissions(dir / "real", fs::perms::all);
    ASSERT_TRUE(WriteFileAtomically((dir / "real" / "target").string(), "old"));
    // The link text is relative and resolves from the folder of the link, not from the working
    // directory.
    fs::create_symlink("real/target", dir / "link");
    ASSERT_TRUE(WriteFileAtomically((dir / "link").string(), "new"));
    // Renaming a new file onto the link's own path would have turned it into a regular file.
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    std::string text;
    bool missing = false;
    ASSERT_TRUE(ReadWholeFile((dir / "real" / "target").string(), text, missing));
    EXPECT_EQ(text, "new");

    // Made read-only: no write bit at all stops even root.
    fs::permissions(dir / "real" / "target",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const FileResult refused = WriteFileAtomically((dir / "link").string(), "newer");
    EXPECT_EQ(refused.error, "the file is read-only");
    ASSERT_TRUE(ReadWholeFile((dir / "real" / "target").string(), text, missing));
    EXPECT_EQ(text, "new");

    // Writable only for its owner, in a folder others may write: not the ordinary user's.
    fs::permissions(dir / "real" / "target", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
    // The outcome comes back as a string, empty for the expected refusal, and is judged outside
    // the lambda.
    const auto result = test::RunUnprivileged([&]() -> std::string {
        const FileResult written = WriteFileAtomically((dir / "link").string(), "theirs");
        return written.error == "the file is read-only" ? "" : "write: '" + written.error + "'";
    });
    // An empty result means the lambda could not be run as another user. The checks made before
    // this point still count.
    if (!result)
        GTEST_SKIP() << "no unprivileged user to check permissions with";
    EXPECT_EQ(*result, "");
    ASSERT_TRUE(ReadWholeFile((dir / "real" / "target").string(), text, missing));
    EXPECT_EQ(text, "new");
}

// Only regular files are read, never blocking, and never more than the limit.
TEST(AtomicFile, ReadsOnlyRegularFilesOfABoundedSize) {
    test::TempHome home;
    const fs::path dir = home.path().toStdString();
    ::mkfifo((dir / "fifo").c_str(), 0600);
    fs::create_directory(dir / "folder");
    fs::create_symlink("/dev/zero", dir / "zero");
    {
        // The inner block closes the stream, so all 4096 bytes are on disk before the size is
        // checked.
        std::ofstream big(dir / "big", std::ios::binary);
        big << std::string(4096, 'x');
    }
    const struct {
        const char* name;
        std::size_t limit;
        // A fragment to look for, so the rest of the message may vary.
        const char* error;
    } cases[] = {
        {"fifo", kDefaultReadLimit, "named pipe"},
        {"folder", kDefaultReadLimit, "it is a folder"},
        {"zero", kDefaultReadLimit, "it is a device"},
        {"big", 1000, "the file is too large (4096 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        bool missing = false;
        // Nothing writes to the fifo, so a blocking open or read would hang the test here.
        const FileResult read = ReadWholeFile((dir / c.name).string(), text, missing, c.limit);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        EXPECT_FALSE(missing);
        // A refused file must not hand over part of its content.
        EXPECT_TRUE(text.empty());
    }
}

} // namespace
} // namespace korvala::files
