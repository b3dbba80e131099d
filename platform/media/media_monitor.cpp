/*
 * Listens on a udev netlink monitor for block disk events and picks out the disc changes and eject
 * requests of optical drives. The constructor makes the context, then the monitor, then starts
 * receiving; a failure at one of these steps leaves no monitor, which fd() reports as -1 and
 * ReadEvent() as false.
 */
#include "media/media_monitor.h"

#include <cstring>
#include <libudev.h>

namespace korvala {

namespace {
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
};
struct MonitorDeleter {
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
struct DeviceDeleter {
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

bool isSet(udev_device* device, const char* property) {
    const char* value = udev_device_get_property_value(device, property);
    return value && std::strcmp(value, "1") == 0;
}
} // namespace

// Members are destroyed in reverse order, so the monitor is released before the context it was
// made from.
struct MediaMonitor::Udev {
    std::unique_ptr<udev, UdevDeleter> context;
    std::unique_ptr<udev_monitor, MonitorDeleter> monitor;
};

MediaMonitor::MediaMonitor() : udev_(std::make_unique<Udev>()) {
    udev_->context.reset(udev_new());
    if (!udev_->context)
        return;
    udev_->monitor.reset(udev_monitor_new_from_netlink(udev_->context.get(), "udev"));
    if (!udev_->monitor)
        return;
    // The filter is set before receiving is enabled, so it already applies to the first event;
    // "disk" leaves out partitions.
    udev_monitor_filter_add_match_subsystem_devtype(udev_->monitor.get(), "block", "disk");
    if (udev_monitor_enable_receiving(udev_->monitor.get()) < 0)
        udev_->monitor.reset();
}

// Defined here because unique_ptr needs the complete Udev type to delete it.
MediaMonitor::~MediaMonitor() = default;

int MediaMonitor::fd() const {
    return udev_->monitor ? udev_monitor_get_fd(udev_->monitor.get()) : -1;
}

bool MediaMonitor::ReadEvent() {
    if (!udev_->monitor)
        return false;
    std::unique_ptr<udev_device, DeviceDeleter> device(
        udev_monitor_receive_device(udev_->monitor.get()));
    if (!device || !isSet(device.get(), "ID_CDROM"))
        return false;
    // A tray change shows as a "change" event carrying DISK_MEDIA_CHANGE (or
    // DISK_EJECT_REQUEST for the eject button of the drive).
    const char* action = udev_device_get_action(device.get());
    if (!action || std::strcmp(action, "change") != 0)
        return false;
    return isSet(device.get(), "DISK_MEDIA_CHANGE") || isSet(device.get(), "DISK_EJECT_REQUEST");
}

} // namespace korvala
