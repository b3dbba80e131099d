#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvala::registry {

// The key that stands in for HKEY_CURRENT_USER\Software\Tarvik.
inline constexpr std::string_view kSettingsKey = "HKEY_CURRENT_USER\\Software\\Tarvik";

// One key of a REGEDIT4 file (UTF-8), typed as the registry is: 32-bit numbers and strings.
// Nothing is held between calls: every read sees the file as it is, and every write is its own
// read-modify-write under an advisory lock (flock on `path` + ".lock"), replacing the file
// atomically. Two programs writing at once lose nothing, and a crash leaves the old file or the
// new one, never a mix.
//
// A failed call returns false and leaves a message in `LastError()` that names the file, the
// line and the value. A file whose key cannot be parsed is never written over.
class RegistryKey {
public:
    RegistryKey(std::string path, std::string keyPath);

    // Creates the file and the key when missing.
    [[nodiscard]] bool OpenKey();
    void CloseKey() {}

    // A missing value leaves `value` empty and succeeds; a value of another type fails.
    [[nodiscard]] bool ReadInteger(std::string_view name, std::optional<int32_t>& value);
    [[nodiscard]] bool ReadString(std::string_view name, std::optional<std::string>& value);
    [[nodiscard]] bool WriteInteger(std::string_view name, int32_t value);
    // Fails for a text holding CR, LF or NUL, which a line of the file cannot hold.
    [[nodiscard]] bool WriteString(std::string_view name, std::string_view value);

    const std::string& LastError() const { return error_; }
    const std::string& path() const { return path_; }

private:
    bool Fail(std::string message);
    // The value `name` when stored as `dword` (else as text); empty when absent. False, with the
    // error, when the file cannot be read or the value has the other type.
    bool ReadTyped(std::string_view name, bool dword, std::optional<uint32_t>& number,
                   std::optional<std::string>& text);
    template <typename Change> bool Modify(Change change);

    std::string path_;
    std::string keyPath_;
    std::string error_;
};

} // namespace korvala::registry
