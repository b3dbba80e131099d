#pragma once

#include "files/atomic_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala::profile {

// A disc database of tens of thousands of discs stays far below this; a larger file is refused.
inline constexpr std::size_t kProfileLimit = std::size_t{64} << 20;

// An INI file of [sections] and key=value lines, held as its lines so that a write keeps
// everything else byte for byte. Section and key names compare without regard to ASCII case;
// values are bytes (ISO-8859-1 for the disc database). The first section and the first key of a
// name win, as with the profile-string functions this stands in for.
class ProfileFile {
public:
    ProfileFile() = default;

    // Reads `path`; a missing file gives an empty profile. A file that exists but cannot be
    // read also reads as empty, and is marked so that `Save` refuses to write over it.
    static ProfileFile Load(const std::string& path);
    static ProfileFile Parse(std::string_view text);

    // The value, with the blanks around it removed; nullopt when the key is absent.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
    // The value's leading decimal digits; 0 for a value that is negative or has none, and
    // `fallback` when the key is absent.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;

    // Sets the key, adding the key or the section when missing. A line break in the value
    // becomes a space, so a value can never start a line of its own. False, and nothing
    // changed, for a section or key name that the file could not hold.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

    // The system's reason when `Load` found the file but could not read it; empty otherwise.
    const std::string& LoadError() const { return loadError_; }

    // Replaces the file at `path` atomically, keeping its mode and creating its folder when
    // needed. False, and nothing written, when the profile came from a file that could not be
    // read: saving it would replace the user's entries with nothing.
    bool Save(const std::string& path) const;
    // Save with the reason of a failure ("the file is read-only"). A symbolic link is written
    // through to its target; a read-only file is left as it is.
    files::FileResult Write(const std::string& path) const;

private:
    struct Line {
        std::string text;
        enum Kind { Other, Section, Pair } kind = Other;
        std::string name;  // section name, or key
        std::string value; // for a pair
    };
    static Line Classify(std::string text);
    // Index of the section header, or npos.
    std::size_t FindSection(std::string_view section) const;

    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
    std::string loadError_;
    UserText loadWhy_; // loadError_ for translation
};

// The three profile-string calls, each on the file itself: a write reaches the file at once.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                         const std::string& path);
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

} // namespace korvala::profile
