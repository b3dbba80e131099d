#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korvala {

// Tray and removal lock of the CD drives, in the same order as the CD reader lists them
// (physical drives, then virtual ones), so index i names the same drive in both.
// Every request fails silently: results are reported, never shown.
class TCDControl {
public:
    TCDControl();
    ~TCDControl();
    TCDControl(const TCDControl&) = delete;
    TCDControl& operator=(const TCDControl&) = delete;

    // Labels ("sr0: ", or the image's base name + ": " for a virtual drive); returns DriveCount.
    int GetDriveLabels(const std::vector<std::string>*& labels) const;
    // Makes drive `index` the controlled one; true in every case.
    bool SelectDrive(int index);
    bool LockMedia();
    bool UnlockMedia();
    bool EjectMedia();
    bool LoadMedia();

    int DriveCount() const { return static_cast<int>(labels_.size()); }
    int SelectedDrive() const { return selected_; }

private:
    struct Device;
    void OpenDevice(int index);

    std::vector<std::string> devicePaths_; // /dev/sr0, or the image path of a virtual drive
    std::vector<std::string> labels_;
    std::vector<bool> virtual_;
    int selected_ = 0;
    std::unique_ptr<Device> device_; // the selected drive
};

} // namespace korvala
