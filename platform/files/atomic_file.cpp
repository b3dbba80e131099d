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

FileResult Errno() {
    return FileResult{std::strerror(errno)};
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

FileResult WriteFileAtomically(const std::string& path, std::string_view contents) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    std::error_code ec;
    fs::create_directories(folder, ec);

    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;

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

    bool ok = WriteAll(fd.get(), contents) &&
              (!existed || ::fchmod(fd.get(), old.st_mode & 07777) == 0) && ::fsync(fd.get()) == 0;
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
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

FileResult ReadWholeFile(const std::string& path, std::string& contents, bool& missing) {
    contents.clear();
    missing = false;
    // Plain reads: a stream would throw on a folder in the file's place.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT) {
            missing = true;
            return {};
        }
        return Errno();
    }
    char buffer[65536];
    for (;;) {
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
