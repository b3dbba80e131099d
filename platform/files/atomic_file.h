#pragma once

#include <string>
#include <string_view>

// The one writer for files that must never be seen half-written: settings, the local disc
// database, the virtual-drives list.
namespace korvala::files {

// Result of a file operation: empty `error` means success; otherwise it holds the system's
// reason ("Permission denied").
struct FileResult {
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

// Replaces `path` with `contents`: a temporary file in the same folder, fsync, rename, then an
// fsync of the folder. The folder is created when missing; an existing file keeps its mode
// (a new one gets 0666 less the umask). On failure the old file is untouched and no temporary
// file is left.
FileResult WriteFileAtomically(const std::string& path, std::string_view contents);

// Reads the whole file. `missing` is set (and the result is success) when it does not exist;
// any other failure (no permission, a folder in its place, an I/O error) is an error.
FileResult ReadWholeFile(const std::string& path, std::string& contents, bool& missing);

} // namespace korvala::files
