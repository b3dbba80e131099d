/*
 * Reads a REGEDIT4 text, gives access to the values of one registry key in it, and writes them
 * back among the untouched lines of other keys. Parse() turns each line into a Line that records
 * whether it belongs to the key, carries a value or continues the line before. Find() and Values()
 * read those records, Set() changes or adds one line, and Text() joins the line texts. Parsing is
 * strict inside the key and lenient outside it, where the code follows just section headers and
 * continuations.
 */
#include "registry/reg_file.h"

#include <cstdio>
#include <optional>

namespace korvala::registry {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHex() accepts; others give a meaningless number.
unsigned HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(Lower(c) - 'a' + 10);
}

// Reads a quoted text with \\ and \" escapes from the front of `s`; the rest stays in `s`.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string out;
    std::size_t i = 1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"')
            break;
        if (c == '\\') {
            // Just the two escapes that Quote() writes are accepted; a backslash before another
            // character makes the text unreadable.
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                return std::nullopt;
            out += s[++i];
        } else {
            out += c;
        }
    }
    // The closing quote was missing. `s` is changed only on success: from "a\"b"=1 the result is
    // a"b and =1 stays in `s`.
    if (i >= s.size())
        return std::nullopt;
    s.remove_prefix(i + 1);
    return out;
}

// The inverse of TakeQuoted(): what is written here reads back as the same text.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// hex:01,02 or hex(7):00,\ with continuation lines; the bytes are not needed, only their form.
bool IsOtherTypedData(std::string_view data, bool& continues) {
    // A lone dash is the REGEDIT4 form for deleting a value; it has no bytes, so nothing can
    // follow on the next line.
    if (data == "-") {
        continues = false;
        return true;
    }
    if (data.substr(0, 3) != "hex")
        return false;
    data.remove_prefix(3);
    if (!data.empty() && data.front() == '(') {
        const std::size_t close = data.find(')');
        // Empty brackets, as in "hex():", are refused; there must be at least one hex digit for
        // the type.
        if (close == std::string_view::npos || close == 1)
            return false;
        for (std::size_t i = 1; i < close; ++i) {
            if (!IsHex(data[i]))
                return false;
        }
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':')
        return false;
    data.remove_prefix(1);
    return true;
}

// Checks the characters but not their grouping, and sets `continues` when the line ends in a
// backslash: "01,02,\" is accepted and stays open. An empty line passes and closes the value,
// which Set() relies on when it ends an open one.
bool IsHexBytes(std::string_view data, bool& continues) {
    data = Trim(data);
    continues = !data.empty() && data.back() == '\\';
    if (continues)
        data.remove_suffix(1);
    for (const char c : data) {
        if (!IsHex(c) && c != ',' && !IsBlank(c))
            return false;
    }
    return true;
}

// Makes a line fit for a message: a tab becomes \x09, and whatever follows the first 120 bytes is
// replaced by dots.
std::string Shown(std::string_view line) {
    constexpr std::size_t kMost = 120;
    std::string out;
    for (const char c : line.substr(0, kMost)) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return line.size() > kMost ? out + "..." : out;
}

// `index` counts from zero, the message from one. `what` goes in as a text of its own so that it
// can be translated apart from the frame around it.
UserText LineError(std::size_t index, const char* what, std::string_view line) {
    return UserText::Format("Registry", QT_TRANSLATE_NOOP("Registry", "line %1: %2: %3"), index + 1,
                            UserText::Format("Registry", what), Shown(line));
}

} // namespace

RegFile::RegFile(std::string keyPath) : keyPath_(std::move(keyPath)) {}

bool RegFile::Parse(std::string_view text, std::string& error) {
    UserText why;
    const bool parsed = Parse(text, why);
    error = why.English();
    return parsed;
}

// Splits the text first and then classifies line by line. After a false return `lines_` holds just
// the lines before the refused one, so Text() is then not the whole file. An empty text is
// accepted and gives no lines.
bool RegFile::Parse(std::string_view text, UserText& error) {
    lines_.clear();
    eol_ = "\n";
    std::vector<std::string> raw;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        // Every CR before the end goes, so a rewrite reads back as the same lines.
        if (!line.empty() && line.back() == '\r' && raw.empty() && end < text.size())
            eol_ = "\r\n";
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        raw.push_back(std::move(line));
        start = end + 1;
    }

    // These two carry the state from line to line: whether the current section is the wanted key,
    // and whether the last line left its value open.
    bool inKey = false;
    bool continues = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        Line line;
        line.text = raw[i];
        std::string_view body = line.text;
        if (i == 0 && body.substr(0, kBom.size()) == kBom)
            body.remove_prefix(kBom.size());
        const std::string_view trimmed = Trim(body);
        // The byte order mark is skipped for this comparison but stays in the line's text, so a
        // rewrite keeps it.
        if (i == 0 && trimmed != kHeader) {
            error =
                LineError(i, QT_TRANSLATE_NOOP("Registry", "the file does not start with REGEDIT4"),
                          line.text);
            return false;
        }
        // Tested before headers, because a line after an open value belongs to that value whatever
        // it looks like. Inside the key it has to be hex bytes, so a header there is an error;
        // elsewhere a trailing backslash alone decides whether the value goes on.
        if (continues) {
            line.inKey = inKey;
            line.continuation = true;
            if (inKey && !IsHexBytes(body, continues)) {
                error =
                    LineError(i, QT_TRANSLATE_NOOP("Registry", "cannot read the line"), line.text);
                return false;
            }
            if (!inKey)
                continues = !trimmed.empty() && trimmed.back() == '\\';
            line.continues = continues;
            lines_.push_back(std::move(line));
            continue;
        }
        if (i > 0 && trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            // The whole path has to match apart from ASCII case, so a subkey is another section.
            // The key may appear in several sections, and the lines of each are marked.
            inKey = SameName(trimmed.substr(1, trimmed.size() - 2), keyPath_);
            line.inKey = inKey;
            lines_.push_back(std::move(line));
            continue;
        }
        line.inKey = inKey;
        if (i == 0 || !inKey || trimmed.empty() || trimmed.front() == ';') {
            // Other sections are someone else's: their values may continue on the next line.
            if (!inKey && i > 0)
                continues = !trimmed.empty() && trimmed.back() == '\\' && trimmed.front() != ';';
            lines_.push_back(std::move(line));
            continue;
        }
        std::string_view rest = trimmed;
        std::optional<std::string> name;
        // The key's default value (@=...) has no name and is not read.
        const bool isDefault = rest.front() == '@';
        // The default value is still checked for form, but its line is not marked as a value, so
        // Find() and Values() pass over it.
        if (isDefault) {
            rest.remove_prefix(1);
            name = std::string();
        } else {
            name = TakeQuoted(rest);
        }
        rest = Trim(rest);
        if (!name || rest.empty() || rest.front() != '=') {
            error = LineError(i, QT_TRANSLATE_NOOP("Registry", "cannot read the line"), line.text);
            return false;
        }
        rest = Trim(rest.substr(1));
        RegValue value;
        value.line = static_cast<int>(i + 1);
        value.lineText = line.text;
        bool ok = false;
        if (rest.substr(0, 6) == "dword:") {
            const std::string_view digits = rest.substr(6);
            // Eight digits are the most that fit 32 bits; shorter numbers are accepted. For "1f"
            // the loop makes 1, then 1 * 16 + 15 = 31.
            ok = !digits.empty() && digits.size() <= 8;
            uint32_t number = 0;
            for (const char c : digits) {
                ok = ok && IsHex(c);
                if (ok)
                    number = number << 4 | HexDigit(c);
            }
            value.type = RegValue::Type::Dword;
            value.dword = number;
        } else if (!rest.empty() && rest.front() == '"') {
            std::optional<std::string> string = TakeQuoted(rest);
            // Nothing may follow the closing quote; blanks at the end of the line were trimmed
            // earlier.
            ok = string && rest.empty();
            value.type = RegValue::Type::String;
            if (string)
                value.text = std::move(*string);
        } else if (IsOtherTypedData(rest, continues)) {
            value.type = RegValue::Type::Other;
            // The bytes start after the first colon. For "hex(7):00,\" this check sees "00,\" and
            // sets `continues`, which sends the next line to the continuation branch.
            ok = rest == "-" || IsHexBytes(rest.substr(rest.find(':') + 1), continues);
        }
        if (!ok) {
            error = LineError(i, QT_TRANSLATE_NOOP("Registry", "cannot read the line"), line.text);
            return false;
        }
        line.continues = continues;
        line.isValue = !isDefault;
        line.name = std::move(*name);
        line.value = std::move(value);
        lines_.push_back(std::move(line));
    }
    return true;
}

// The header line itself is marked, so a section without values counts too.
bool RegFile::HasKey() const {
    for (const Line& line : lines_) {
        if (line.inKey)
            return true;
    }
    return false;
}

// Appends an empty section at the end, after a blank line when the last line is not blank. Without
// any lines the REGEDIT4 line goes in first, since Parse() refuses a text that lacks it.
void RegFile::AddKey() {
    if (lines_.empty()) {
        Line first;
        first.text = std::string(kHeader);
        lines_.push_back(std::move(first));
    }
    if (!Trim(lines_.back().text).empty())
        lines_.push_back(Line{});
    Line header;
    header.text = "[" + keyPath_ + "]";
    header.inKey = true;
    lines_.push_back(std::move(header));
}

// Searches from the end, so the last of several entries wins, as it would when the file is
// imported in order. The pointer leads into `lines_` and must not be kept across a Parse() or a
// Set...() call.
const RegValue* RegFile::Find(std::string_view name) const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->inKey && it->isValue && SameName(it->name, name))
            return &it->value;
    }
    return nullptr;
}

// Gives the values in file order, with repeated names included.
std::vector<RegValue> RegFile::Values() const {
    std::vector<RegValue> values;
    for (const Line& line : lines_) {
        if (line.inKey && line.isValue)
            values.push_back(line.value);
    }
    return values;
}

void RegFile::SetDword(std::string_view name, uint32_t value) {
    RegValue v;
    v.type = RegValue::Type::Dword;
    v.dword = value;
    Set(name, v);
}

// The text is not checked on the way to the file, so CanStoreString() has to hold first: a line
// break would split the entry in two.
void RegFile::SetString(std::string_view name, std::string_view value) {
    RegValue v;
    v.type = RegValue::Type::String;
    v.text = std::string(value);
    Set(name, v);
}

bool RegFile::CanStoreString(std::string_view value) {
    // The length is given because the set contains a NUL, at which a plain literal would end.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Writes over the entry that Find() would return, or adds one to the key. Making the key first
// guarantees at least one marked line, which the search for the insertion point needs.
void RegFile::Set(std::string_view name, const RegValue& value) {
    if (!HasKey())
        AddKey();
    std::size_t at = lines_.size();
    // Runs backwards like Find(); changing an earlier duplicate would leave the later one in
    // effect.
    for (std::size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].inKey && lines_[i].isValue && SameName(lines_[i].name, name)) {
            at = i;
            break;
        }
    }
    // A value written over keeps the spelling of its name, as in the registry.
    const std::string spelling = at < lines_.size() ? lines_[at].name : std::string(name);
    if (at < lines_.size()) {
        // The old value may have spread over several lines. Its continuations go with it, since
        // left behind they would follow a complete value and not parse.
        std::size_t end = at + 1;
        while (end < lines_.size() && lines_[end].continuation)
            ++end;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     lines_.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
        // After the last line of the key's last section that is not blank, so the blank line
        // that separates it from the next section stays where it is.
        std::size_t last = 0;
        // A blank continuation counts, because it closes the value above it. With the header at 2,
        // a value at 3, a blank at 4 and another section at 5, `last` is 3, so the new line goes
        // in at 4 and the blank moves to 5.
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].inKey && (!Trim(lines_[i].text).empty() || lines_[i].continuation))
                last = i;
        }
        at = last + 1;
        if (lines_[last].continues) {
            // A value left open at the end of the key takes one blank line to close it.
            Line closing;
            closing.inKey = true;
            closing.continuation = true;
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at++), std::move(closing));
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{});
    }
    // Both cases meet here, with `at` on the line to fill. The reference is taken after the
    // insertions, which can move the lines in memory.
    Line& line = lines_[at];
    line.text = value.type == RegValue::Type::Dword ? DwordLine(spelling, value.dword)
                                                    : StringLine(spelling, value.text);
    line.inKey = true;
    line.continuation = false;
    line.isValue = true;
    line.name = spelling;
    line.value = value;
    line.value.line = static_cast<int>(at + 1);
    line.value.lineText = line.text;
    // Lines below moved down by the insertion.
    for (std::size_t i = at + 1; i < lines_.size(); ++i)
        lines_[i].value.line = static_cast<int>(i + 1);
}

// The last line gets an ending too, which Parse() does not read as a further line.
std::string RegFile::Text() const {
    std::string out;
    for (const Line& line : lines_)
        out += line.text + eol_;
    return out;
}

// Pads to eight lower-case digits: 31 under the name A gives "A"=dword:0000001f.
std::string DwordLine(std::string_view name, uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", value);
    return Quote(name) + "=dword:" + digits;
}

// Name and value are both escaped, so the text C:\x is written as "C:\\x".
std::string StringLine(std::string_view name, std::string_view value) {
    return Quote(name) + "=" + Quote(value);
}

} // namespace korvala::registry
