#pragma once

#include <unistd.h>
#include <utility>

namespace korvala::files {

// Owns a file descriptor and closes it once. `Close()` reports the close's own result, which
// matters for files just written (a failed close can mean lost data).
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; true when there was nothing to close or the close succeeded.
    bool Close() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }
    void Reset() {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

} // namespace korvala::files
