/*
 * Reads, edits and writes an INI file as a list of classified lines. Parse() splits the text and
 * Classify() gives each line its kind, name and value beside its original text; lookups use the
 * parsed fields, while Text() joins the stored texts again. Set() builds its new lines through
 * Classify() too, so a value just set reads back as it would after a reload. An error met by
 * Load() stays in the object and makes Write() refuse. The free functions at the end load the file
 * anew on each call.
 */
#include "profile/profile_file.h"

#include "files/atomic_file.h"

#include <climits>

namespace korvala::profile {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Works on ASCII letters alone, whatever the locale, so bytes of other alphabets compare exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Classify() trims names, so one with a blank at either end would not be found again once written.
// The test for empty comes first because front() and back() need a character.
bool ValidName(std::string_view name) {
    return !name.empty() && !HasLineBreak(name) && !IsBlank(name.front()) && !IsBlank(name.back());
}

} // namespace

// Anything that is neither a header nor a pair stays Other and survives as plain text. "a = b = c"
// gives the key "a" and the value "b = c", while "=x" has no key and is Other.
ProfileFile::Line ProfileFile::Classify(std::string text) {
    Line line;
    std::string_view s = text;
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '[') {
        s.remove_prefix(1);
        const std::size_t close = s.find(']');
        line.kind = Line::Section;
        // Text after the bracket is ignored, and without a closing bracket the rest of the line is
        // the name.
        line.name = Trim(s.substr(0, close));
    } else if (!s.empty() && s.front() != ';') {
        const std::size_t eq = s.find('=');
        if (eq != std::string_view::npos) {
            const std::string_view key = Trim(s.substr(0, eq));
            if (!key.empty()) {
                line.kind = Line::Pair;
                line.name = key;
                line.value = Trim(s.substr(eq + 1));
            }
        }
    }
    // `s` is a view into `text`, so the move has to wait until name and value are copied out.
    line.text = std::move(text);
    return line;
}

// The first line break decides the ending that Text() puts after every line; a text without one
// keeps the default. "a=1\n" gives one line, not a second empty one.
ProfileFile ProfileFile::Parse(std::string_view text) {
    ProfileFile file;
    const std::size_t firstBreak = text.find('\n');
    if (firstBreak != std::string_view::npos)
        file.eol_ = (firstBreak > 0 && text[firstBreak - 1] == '\r') ? "\r\n" : "\n";
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        file.lines_.push_back(Classify(std::string(line)));
    }
    return file;
}

ProfileFile ProfileFile::Load(const std::string& path) {
    std::string text;
    bool missing = false;
    const files::FileResult read = files::ReadWholeFile(path, text, missing, kProfileLimit);
    ProfileFile file = read ? Parse(text) : ProfileFile();
    file.loadError_ = read.error;
    file.loadWhy_ = read.Why();
    return file;
}

// A later section of the same name is not seen by Get() or Set(), as both start from this index.
std::size_t ProfileFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section && SameName(lines_[i].name, section))
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
        if (lines_[i].kind == Line::Pair && SameName(lines_[i].name, key))
            return lines_[i].value;
    }
    return std::nullopt;
}

// A key that is present with an empty value gives the empty string, not the fallback.
std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view fallback) const {
    auto value = Get(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

// "12abc" gives 12, and "-5" gives 0 because the loop stops at the sign.
int ProfileFile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    const auto value = Get(section, key);
    if (!value)
        return fallback;
    long long n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        // Checked after each digit, so `n` cannot grow beyond what a long long holds however many
        // digits follow.
        if (n > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(n);
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Names are refused before anything is touched. A key starting with '[' or ';' would read back
    // as a header or a comment, and one holding '=' would be cut short.
    if (!ValidName(section) || section.find(']') != std::string_view::npos || !ValidName(key) ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;
    std::string pair(key);
    pair += '=';
    for (char c : value)
        pair += (c == '\r' || c == '\n') ? ' ' : c;

    std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        lines_.push_back(Classify("[" + std::string(section) + "]"));
        lines_.push_back(Classify(std::move(pair)));
        return true;
    }
    // Moves past each line that is not blank, so a new key lands before the blank lines that end
    // its section. With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, it
    // goes in at 2.
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
        if (lines_[i].kind == Line::Pair && SameName(lines_[i].name, key)) {
            // The line keeps its place but takes the caller's spelling of the key.
            lines_[i] = Classify(std::move(pair));
            return true;
        }
        if (!Trim(lines_[i].text).empty())
            insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  Classify(std::move(pair)));
    return true;
}

std::string ProfileFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += eol_;
    }
    return text;
}

bool ProfileFile::Save(const std::string& path) const {
    return static_cast<bool>(Write(path));
}

files::FileResult ProfileFile::Write(const std::string& path) const {
    if (!loadError_.empty())
        return files::FileResult::Failed(UserText::Format(
            "Profile",
            QT_TRANSLATE_NOOP("Profile",
                              "the file could not be read (%1), and is not written over"),
            loadWhy_));
    return files::WriteFileAtomically(path, Text());
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path) {
    return ProfileFile::Load(path).GetString(section, key, fallback);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                         const std::string& path) {
    return ProfileFile::Load(path).GetInt(section, key, fallback);
}

// A failed load is not tested here: it shows when Save() refuses.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
    ProfileFile file = ProfileFile::Load(path);
    return file.Set(section, key, value) && file.Save(path);
}

} // namespace korvala::profile
