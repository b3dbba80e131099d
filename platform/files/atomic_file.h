#pragma once

#include "text/user_text.h"

#include <cstddef>
#include <string>
#include <string_view>

// The one writer for files that must never be seen half-written: settings, the local disc
// database, the virtual-drives list.
namespace korvala::files {

// Result of a file operation: empty `error` means success; otherwise it holds the system's
// reason ("Permission denied"), or ours in English with `why` the same for translation.
struct FileResult {
    std::string error;
    UserText why{};
    explicit operator bool() const { return error.empty(); }
    // The reason for translation.
    UserText Why() const { return why.empty() ? UserText::Plain(error) : why; }
    // A failure for `reason` (its English() is `error`).
    static FileResult Failed(UserText reason) {
        FileResult result{reason.English()};
        result.why = std::move(reason);
        return result;
    }
};

// Replaces `path` with `contents`: a temporary file in the same folder, fsync, rename, then an
// fsync of the folder. The folder is created when missing; an existing file keeps its mode
// (a new one gets 0666 less the umask). A symbolic link is written through: its target is
// replaced and the link stays. A file the user made read-only (or may not write) is not
// replaced: the error says "the file is read-only". On failure the old file is untouched and
// no temporary file is left.
FileResult WriteFileAtomically(const std::string& path, std::string_view contents);

// Whether `path` exists and may not be rewritten: no write permission bit is set, or the user
// may not write it.
bool IsReadOnlyFile(const std::string& path);

// Files the program reads whole are small; anything larger is refused rather than read.
inline constexpr std::size_t kDefaultReadLimit = std::size_t{16} << 20;

// Reads the whole file. `missing` is set (and the result is success) when it does not exist;
// any other failure (no permission, a folder in its place, an I/O error) is an error. Only a
// regular file is read: a FIFO, a device or a folder is refused without blocking, and so is a
// file larger than `limit` bytes.
FileResult ReadWholeFile(const std::string& path, std::string& contents, bool& missing,
                         std::size_t limit = kDefaultReadLimit);

// Opens `path` for reading only when it is a regular file, without ever blocking on a FIFO or a
// device. Returns the descriptor (>= 0) or -1 with `why` set for the user: "permission to read
// it is denied", "it is a folder, not a file", ...; `size` gets the file's size.
// The system's own words, which the program has always shown for a missing file.
inline constexpr const char* kNoSuchFile = "No such file or directory";
int OpenRegularFile(const std::string& path, std::string& why, long long* size = nullptr);
// The same, with `why` for translation.
int OpenRegularFile(const std::string& path, UserText& why, long long* size = nullptr);

// "permission to read it is denied" for EACCES and EPERM, else the system's text.
UserText ReadErrorReason(int error);

} // namespace korvala::files
