#include "cd/cd_control.h"

#include "cd/exit_unlock.h"
#include "drives/drives.h"
#include "files/unique_fd.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvala {

namespace {

// The same request as a SCSI command. The kernel refuses CDROMEJECT, and CDROM_LOCKDOOR 0
// without admin rights, while any other handle has the drive open (the reader's, a desktop
// daemon's); the drive itself takes the command either way.
bool ScsiRequest(const std::string& path, const std::array<uint8_t, 6>& cdb) {
    const files::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return false;
    std::array<uint8_t, 6> command = cdb;
    std::array<uint8_t, 32> sense{};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = SG_DXFER_NONE;
    io.cmd_len = static_cast<unsigned char>(command.size());
    io.cmdp = command.data();
    io.mx_sb_len = static_cast<unsigned char>(sense.size());
    io.sbp = sense.data();
    io.timeout = 20000; // ms; a tray takes a few seconds
    return ::ioctl(fd.get(), SG_IO, &io) == 0 && (io.info & SG_INFO_OK_MASK) == SG_INFO_OK;
}

// A physical drive is opened for each request only: a handle kept open would itself count as
// another user and make the kernel refuse the next eject.
bool DriveRequest(const std::string& path, unsigned long request, unsigned long argument,
                  const std::array<uint8_t, 6>& scsi) {
    {
        // O_NONBLOCK opens a drive without a disc, and one whose tray is open.
        const files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            return false;
        if (::ioctl(fd.get(), request, argument) == 0)
            return true;
        if (errno != EBUSY)
            return false;
    }
    return ScsiRequest(path, scsi);
}

bool LockDrive(const std::string& path, bool locked) {
    // PREVENT ALLOW MEDIUM REMOVAL
    return DriveRequest(path, CDROM_LOCKDOOR, locked ? 1 : 0,
                        {0x1E, 0, 0, 0, static_cast<uint8_t>(locked ? 1 : 0), 0});
}

bool UnlockDrive(const std::string& path) {
    return LockDrive(path, false);
}

} // namespace

// The selected drive: a device node, or the image path of a virtual drive.
struct TCDControl::Device {
    Device(std::string devicePath, bool isVirtual) : path(std::move(devicePath)), virt(isVirtual) {}

    bool SetLocked(bool locked) const {
        if (virt)
            return drives::VirtualSetLocked(path, locked);
        if (!LockDrive(path, locked))
            return false;
        if (locked)
            UnlockAtExit(path, UnlockDrive);
        else
            ForgetUnlockAtExit(path);
        return true;
    }
    bool Eject() const {
        // START STOP UNIT with LoEj set and Start clear
        return virt ? drives::VirtualEject(path)
                    : DriveRequest(path, CDROMEJECT, 0, {0x1B, 0, 0, 0, 0x02, 0});
    }
    bool Load() const {
        // START STOP UNIT with LoEj and Start set
        return virt ? drives::VirtualLoad(path)
                    : DriveRequest(path, CDROMCLOSETRAY, 0, {0x1B, 0, 0, 0, 0x03, 0});
    }

    std::string path;
    bool virt;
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

TCDControl::~TCDControl() {
    // A lock is never left behind on a drive this controller locked.
    for (std::size_t i = 0; i < devicePaths_.size(); ++i) {
        if (!virtual_[i])
            UnlockNowIfPending(devicePaths_[i]);
    }
}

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
