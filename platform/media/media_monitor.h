#pragma once

#include <memory>

namespace korvala {

// Watches the kernel's device events for a disc arriving in or leaving an optical drive.
// The owner polls fd() for readability (from its event loop) and then calls ReadEvent().
// Without udev (no netlink access, a container) fd() is -1 and no event ever comes.
class MediaMonitor {
public:
    MediaMonitor();
    ~MediaMonitor();
    MediaMonitor(const MediaMonitor&) = delete;
    MediaMonitor& operator=(const MediaMonitor&) = delete;

    int fd() const;
    // Takes one pending event; true when it tells of a disc change in an optical drive.
    bool ReadEvent();

private:
    struct Udev;
    std::unique_ptr<Udev> udev_;
};

} // namespace korvala
