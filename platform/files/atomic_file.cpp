/*
 * Replaces files so that a reader finds either the old contents or the new, and reads regular
 * files whole with a size limit. A write first follows symbolic links to the real file and refuses
 * a read-only one, then fills a temporary file beside it and renames that over the target. Reading
 * goes through the one function that opens a path and checks what kind of file it is. System
 * failures are turned into results from errno, so the value must be picked up before another call
 * can change it.
 */
#include "files/atomic_file.h"

#include "files/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace korvala::files {

namespace {

// A text for the user in the "Files" translation context; `source` is a QT_TRANSLATE_NOOP.
template <typename... Args> UserText Say(const char* source, Args&&... args) {
    return UserText::Format("Files", source, std::forward<Args>(args)...);
}

// Reads errno at the moment of the call, so nothing that may set errno can come between the
// failing call and this one.
FileResult Errno() {
    return FileResult{std::strerror(errno)};
}

// Empty text succeeds without a single write, which is how an empty file is written. On failure
// errno holds the reason for the caller.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno; without this the caller would report a stale
            // reason.
            if (n == 0)
                errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

namespace {

// The file a write of `path` must replace: the end of its chain of symbolic links, so the
// links stay links. `path` itself when it is no link (or the chain cannot be followed).
std::string WriteTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path current(path);
    // The limit on hops ends the walk when links form a loop.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // A missing name is not a link either, so a link to a file that does not exist yet yields
        // that file's path and the write creates it there.
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current.string();
        const fs::path link = fs::read_symlink(current, ec);
        if (ec)
            return current.string();
        // A relative link counts from the folder that holds it: /a/b/link pointing to ../c becomes
        // /a/b/../c.
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return path;
}

} // namespace

// Follows links, and a path that cannot be examined counts as not read-only, so new files can be
// created.
bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Root may write anything; a file without a single write bit was still made read-only.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

UserText ReadErrorReason(int error) {
    if (error == EACCES || error == EPERM)
        return Say(QT_TRANSLATE_NOOP("Files", "permission to read it is denied"));
    return UserText::Plain(std::strerror(error));
}

int OpenRegularFile(const std::string& path, std::string& why, long long* size) {
    UserText reason;
    const int fd = OpenRegularFile(path, reason, size);
    why = reason.English();
    return fd;
}

int OpenRegularFile(const std::string& path, UserText& why, long long* size) {
    // Non-blocking, so a FIFO without a writer cannot hold the program; cleared below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT ? UserText::Plain(kNoSuchFile) : ReadErrorReason(errno);
        return -1;
    }
    // The check is made on the open descriptor, not the path, so the file examined is the very one
    // that will be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = UserText::Plain(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = Say(S_ISDIR(st.st_mode) ? QT_TRANSLATE_NOOP("Files", "it is a folder, not a file")
                  : S_ISFIFO(st.st_mode)
                      ? QT_TRANSLATE_NOOP("Files", "it is a named pipe (FIFO), not a regular file")
                  : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)
                      ? QT_TRANSLATE_NOOP("Files", "it is a device, not a regular file")
                      : QT_TRANSLATE_NOOP("Files", "it is not a regular file"));
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size != nullptr)
        *size = static_cast<long long>(st.st_size);
    return fd;
}

FileResult WriteFileAtomically(const std::string& linkPath, std::string_view contents) {
    namespace fs = std::filesystem;
    const std::string path = WriteTarget(linkPath);
    if (IsReadOnlyFile(path))
        return FileResult::Failed(Say(QT_TRANSLATE_NOOP("Files", "the file is read-only")));
    const fs::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    std::error_code ec;
    fs::create_directories(folder, ec);

    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;

    // The process id keeps programs apart and the counter keeps threads of this one apart. O_EXCL
    // makes a name that is already taken fail, and the loop then tries the next number.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = UniqueFd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST)
            return Errno();
    }
    if (!fd)
        return Errno();

    if (existed && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
        // Another owner's file becomes ours: the system does not let us keep theirs.
    }
    // The mode is set after the owner because changing the owner can clear the set-user-ID and
    // set-group-ID bits. The mask drops the file type: 0100644 becomes 0644. The fsync comes
    // before the rename, so the new name does not point to data that never reached the disk.
    bool ok = WriteAll(fd.get(), contents) &&
              (!existed || ::fchmod(fd.get(), old.st_mode & 07777) == 0) && ::fsync(fd.get()) == 0;
    // Taken before Close, which could overwrite errno.
    FileResult result = ok ? FileResult{} : Errno();
    if (!fd.Close() && ok) {
        ok = false;
        result = Errno();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        result = Errno();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return result;
    }
    // Makes the rename itself durable. The new contents are already in place by now, so a failure
    // here is not reported.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

FileResult ReadWholeFile(const std::string& path, std::string& contents, bool& missing,
                         std::size_t limit) {
    contents.clear();
    missing = false;
    // Plain reads: a stream would throw on a folder in the file's place.
    UserText why;
    long long size = 0;
    const UniqueFd fd(OpenRegularFile(path, why, &size));
    if (!fd) {
        // A missing file is recognised by its text, so OpenRegularFile must keep using this same
        // constant for ENOENT.
        if (why.English() == kNoSuchFile) {
            missing = true;
            return {};
        }
        return FileResult::Failed(std::move(why));
    }
    if (static_cast<unsigned long long>(size) > limit)
        return FileResult::Failed(
            Say(QT_TRANSLATE_NOOP("Files", "the file is too large (%1 bytes; at most %2 are read)"),
                size, limit));
    char buffer[65536];
    for (;;) {
        // The size checked above can be outdated if the file is still growing. A file of exactly
        // `limit` bytes passes both checks; a growing one is refused after at most one buffer
        // beyond the limit, with what was read left in `contents`.
        if (contents.size() > limit)
            return FileResult::Failed(Say(
                QT_TRANSLATE_NOOP("Files", "the file is too large (it grows while it is read)")));
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Errno();
        if (n == 0)
            return {};
        contents.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace korvala::files
