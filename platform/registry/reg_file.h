#pragma once

#include "text/user_text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvala::registry {

// A value of the key as the file states it. Types other than dword and string (hex:, hex(n):,
// a deletion mark) are kept but cannot be read.
struct RegValue {
    enum class Type { Dword, String, Other };
    Type type = Type::Other;
    uint32_t dword = 0;
    std::string text; // bytes of a string value, unescaped
    int line = 0;     // 1-based line of the file
    std::string lineText;
};

// A REGEDIT4 file held as its lines, so a rewrite keeps every other section, comment and value
// byte for byte. Only the lines of one key's sections are parsed; their value names compare
// without regard to ASCII case and, as when the file is imported, the last line of a name wins.
class RegFile {
public:
    // `keyPath` is the section name, e.g. "HKEY_CURRENT_USER\Software\Tarvik".
    explicit RegFile(std::string keyPath);

    // Parses `text`. False, with `error` naming the line ("line 3: ..."), for a first line that
    // is not "REGEDIT4" or a line of the key that is not a value, a comment or blank.
    bool Parse(std::string_view text, UserText& error);
    // The same, with the error in English.
    bool Parse(std::string_view text, std::string& error);

    bool HasKey() const;
    // Appends the key's section (and the header when the file is empty).
    void AddKey();
    const RegValue* Find(std::string_view name) const;
    // All values of the key in file order, the overridden ones included.
    std::vector<RegValue> Values() const;

    // Sets a value, adding the key when missing. A string must not hold CR, LF or NUL: the
    // text form has no way to write them (see `CanStoreString`).
    void SetDword(std::string_view name, uint32_t value);
    void SetString(std::string_view name, std::string_view value);
    static bool CanStoreString(std::string_view value);

    std::string Text() const;

private:
    struct Line {
        std::string text;
        bool inKey = false;        // a line of one of the key's sections
        bool continuation = false; // belongs to the value line above it
        bool continues = false;    // the next line belongs to this value
        bool isValue = false;
        RegValue value;
        std::string name;
    };
    void Set(std::string_view name, const RegValue& value);

    std::string keyPath_;
    std::vector<Line> lines_;
    std::string eol_ = "\n";
};

// The text form of a value line: "Name"=dword:0000001f, "Name"="text".
std::string DwordLine(std::string_view name, uint32_t value);
std::string StringLine(std::string_view name, std::string_view value);

} // namespace korvala::registry
