#include "cd/cd_control.h"

#include "drives/drives.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvala {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

// The selected drive: an open device node, or the image path of a virtual drive.
struct TCDControl::Device {
    Device(std::string path, bool isVirtual)
        : image(isVirtual ? path : std::string()),
          // O_NONBLOCK opens a drive without a disc, and one whose tray is open.
          fd(isVirtual ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

    bool Request(unsigned long request, unsigned long argument) const {
        return fd.get() >= 0 && ::ioctl(fd.get(), request, argument) == 0;
    }
    bool SetLocked(bool locked) const {
        if (!image.empty())
            return drives::VirtualSetLocked(image, locked);
        return Request(CDROM_LOCKDOOR, locked ? 1 : 0);
    }
    bool Eject() const {
        return !image.empty() ? drives::VirtualEject(image) : Request(CDROMEJECT, 0);
    }
    bool Load() const {
        return !image.empty() ? drives::VirtualLoad(image) : Request(CDROMCLOSETRAY, 0);
    }

    std::string image; // empty for a physical drive
    FileDescriptor fd;
};

TCDControl::TCDControl() {
    for (const drives::DriveInfo& drive : drives::ListDrives()) {
        devicePaths_.push_back(drive.path);
        labels_.push_back(drive.label);
        virtual_.push_back(drive.kind == drives::DriveKind::Virtual);
    }
    if (!devicePaths_.empty())
        OpenDevice(0);
}

TCDControl::~TCDControl() = default;

void TCDControl::OpenDevice(int index) {
    device_.reset();
    if (index < 0 || index >= DriveCount())
        return;
    device_ = std::make_unique<Device>(devicePaths_[index], virtual_[index]);
}

int TCDControl::GetDriveLabels(const std::vector<std::string>*& labels) const {
    labels = &labels_;
    return DriveCount();
}

bool TCDControl::SelectDrive(int index) {
    if (index != selected_ && index >= 0 && index < DriveCount()) {
        OpenDevice(index);
        selected_ = index;
    }
    return true;
}

bool TCDControl::LockMedia() {
    return device_ && device_->SetLocked(true);
}

bool TCDControl::UnlockMedia() {
    return device_ && device_->SetLocked(false);
}

bool TCDControl::EjectMedia() {
    return device_ && device_->Eject();
}

bool TCDControl::LoadMedia() {
    return device_ && device_->Load();
}

} // namespace korvala
