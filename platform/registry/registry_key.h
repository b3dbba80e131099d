#pragma once

#include "text/user_text.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala::registry {

class RegFile;

// A settings file is a page of values; a larger one is refused rather than read.
inline constexpr std::size_t kSettingsFileLimit = std::size_t{8} << 20;

// The key that stands in for HKEY_CURRENT_USER\Software\Tarvik.
inline constexpr std::string_view kSettingsKey = "HKEY_CURRENT_USER\\Software\\Tarvik";

// One key of a REGEDIT4 file (UTF-8), typed as the registry is: 32-bit numbers and strings.
// Nothing is held between calls: every read sees the file as it is, and every write is its own
// read-modify-write under an advisory lock (flock on `path` + ".lock"), replacing the file
// atomically. Two programs writing at once lose nothing, and a crash leaves the old file or the
// new one, never a mix.
//
// Between Begin() and Commit() the key works on one reading of the file instead: reads come from
// it, writes change it, and Commit() brings every change to the file in one locked
// read-modify-write. A settings file read once per run and written once per Apply.
//
// A failed call returns false and leaves a message in `LastError()` that names the file, the
// line and the value. A file whose key cannot be parsed is never written over, nor is one the
// user made read-only; a symbolic link is written through to its target. Files larger than
// kSettingsFileLimit are refused.
class RegistryKey {
public:
    RegistryKey(std::string path, std::string keyPath);
    ~RegistryKey();
    RegistryKey(RegistryKey&&) noexcept;
    RegistryKey& operator=(RegistryKey&&) noexcept;

    // Creates the file and the key when missing.
    [[nodiscard]] bool OpenKey();
    void CloseKey() {}

    // A missing value leaves `value` empty and succeeds; a value of another type fails.
    [[nodiscard]] bool ReadInteger(std::string_view name, std::optional<int32_t>& value);
    [[nodiscard]] bool ReadString(std::string_view name, std::optional<std::string>& value);
    [[nodiscard]] bool WriteInteger(std::string_view name, int32_t value);
    // Fails for a text holding CR, LF or NUL, which a line of the file cannot hold.
    [[nodiscard]] bool WriteString(std::string_view name, std::string_view value);

    // Reads the file once; later calls work on that reading until Commit().
    [[nodiscard]] bool Begin();
    // Writes the changes made since Begin() (nothing when there are none) and ends the batch.
    [[nodiscard]] bool Commit();
    // Drops the changes made since Begin() and ends the batch; the file stays as it is.
    void Discard();
    // Changes made since Begin() that Commit() would write.
    bool HasChanges() const { return !pending_.empty(); }
    // The file exists and the user made it read-only (or may not write it).
    bool ReadOnly() const;

    // In English; LastProblem() is the same for translation.
    const std::string& LastError() const { return error_; }
    const UserText& LastProblem() const { return problem_; }
    const std::string& path() const { return path_; }

private:
    bool Fail(UserText message);
    // The value `name` when stored as `dword` (else as text); empty when absent. False, with the
    // error, when the file cannot be read or the value has the other type.
    bool ReadTyped(std::string_view name, bool dword, std::optional<uint32_t>& number,
                   std::optional<std::string>& text);
    template <typename Change> bool Modify(Change change);

    // Applies `change` to the batch's reading (and keeps it for Commit), or to the file.
    bool ApplyChange(std::function<void(RegFile&)> change);

    std::string path_;
    std::string keyPath_;
    std::string error_;
    UserText problem_;
    std::unique_ptr<RegFile> batch_; // the batch's reading of the file
    std::vector<std::function<void(RegFile&)>> pending_;
};

} // namespace korvala::registry
