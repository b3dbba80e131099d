/*
 * Derives folders from the environment, falling back from HOME to the password database and then
 * to "/". The configuration and data folders share one rule, a base folder plus the program's own
 * subfolder, while the music folder is looked up in user-dirs.dirs and must exist. Nothing is
 * cached or created, so each call sees the current environment.
 */
#include "files/xdg_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace korvala::files {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] == '/') ? std::string(value) : std::string();
}

std::string BaseDir(const char* variable, const char* fallbackBelowHome) {
    std::string base = AbsoluteEnv(variable);
    if (base.empty())
        base = HomeDir() + "/" + fallbackBelowHome;
    return base + "/korvala";
}

// Reads XDG_MUSIC_DIR="$HOME/Music" from user-dirs.dirs; empty when absent.
std::string UserDirsMusic() {
    std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (config.empty())
        config = HomeDir() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_MUSIC_DIR=\"";
    // The first line that starts with the key decides; commented or indented lines do not match.
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        const std::size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            return {};
        std::string value = line.substr(key.size(), end - key.size());
        // With HOME=/home/user, "$HOME/Music" loses its first 5 characters and becomes
        // /home/user/Music.
        if (value.rfind("$HOME", 0) == 0)
            value = HomeDir() + value.substr(5);
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return {};
}

} // namespace

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid());
        pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return "/";
}

std::string ConfigDir() {
    return BaseDir("XDG_CONFIG_HOME", ".config");
}

std::string DataDir() {
    return BaseDir("XDG_DATA_HOME", ".local/share");
}

std::string MusicDir() {
    std::error_code ec;
    // The configured folder comes before ~/Music. The error code overload makes an unreadable
    // candidate count as no folder instead of throwing.
    for (const std::string& candidate : {UserDirsMusic(), HomeDir() + "/Music"}) {
        if (!candidate.empty() && fs::is_directory(candidate, ec))
            return candidate;
    }
    return HomeDir();
}

} // namespace korvala::files
