// Where the program's files live, and how they are replaced and read.

#include "files/atomic_file.h"
#include "files/xdg_paths.h"
#include "temp_home.h"

#include <cstdlib>
#include <filesystem>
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
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(XdgPaths, EveryPathIsAbsoluteWhateverTheEnvironmentHolds) {
    test::TempHome home;
    const std::string passwdHome = ::getpwuid(::getuid())->pw_dir;
    struct Case {
        const char* home;
        const char* config;
        const char* data;
        std::string wantConfig;
        std::string wantData;
    };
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
        SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " + (c.config ? c.config : "-"));
        ScopedEnv homeEnv("HOME", c.home);
        ScopedEnv configEnv("XDG_CONFIG_HOME", c.config);
        ScopedEnv dataEnv("XDG_DATA_HOME", c.data);
        EXPECT_EQ(ConfigDir(), c.wantConfig);
        EXPECT_EQ(DataDir(), c.wantData);
        EXPECT_EQ(HomeDir().front(), '/');
        EXPECT_EQ(MusicDir().front(), '/');
    }
}

TEST(XdgPaths, MusicFolderFromUserDirsElseMusicElseHome) {
    test::TempHome home;
    const std::string h = home.path().toStdString();
    EXPECT_EQ(MusicDir(), h); // no Music folder yet
    fs::create_directories(h + "/Music");
    EXPECT_EQ(MusicDir(), h + "/Music");
    fs::create_directories(h + "/Songs");
    fs::create_directories(h + "/.config");
    const std::string dirs = "XDG_MUSIC_DIR=\"$HOME/Songs\"\n";
    ASSERT_TRUE(WriteFileAtomically(home.path().toStdString() + "/.config/user-dirs.dirs", dirs));
    ScopedEnv configEnv("XDG_CONFIG_HOME", (h + "/.config").c_str());
    EXPECT_EQ(MusicDir(), h + "/Songs");
}

TEST(AtomicFile, ReplacesKeepsTheModeAndLeavesNoTemporaryFile) {
    test::TempHome home;
    const std::string path = home.path().toStdString() + "/sub/dir/file.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "one")); // creates the folders
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "two"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::string text;
    bool missing = true;
    ASSERT_TRUE(ReadWholeFile(path, text, missing));
    EXPECT_FALSE(missing);
    EXPECT_EQ(text, "two");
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
    const FileResult result = WriteFileAtomically(folder + "/file.txt", "new");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, ReadTellsMissingFromUnreadable) {
    test::TempHome home;
    std::string text;
    bool missing = false;
    EXPECT_TRUE(ReadWholeFile(home.path().toStdString() + "/absent", text, missing));
    EXPECT_TRUE(missing);
    fs::create_directories(home.path().toStdString() + "/folder");
    const FileResult folder = ReadWholeFile(home.path().toStdString() + "/folder", text, missing);
    EXPECT_FALSE(folder);
    EXPECT_FALSE(missing);
}

} // namespace
} // namespace korvala::files
