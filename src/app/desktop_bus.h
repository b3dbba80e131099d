#pragma once

// What the window tells the desktop over the session bus: a notification when a long job ends
// unseen, and the job's progress on the program's taskbar entry. Both are fire-and-forget: a
// desktop without the service simply shows nothing, and the window never waits on the bus.

#include <QDBusConnection>
#include <QString>
#include <optional>

namespace korvala {

class DesktopBus {
public:
    // The user's session bus, connected on first use.
    DesktopBus() = default;
    explicit DesktopBus(const QDBusConnection& connection) : connection_(connection) {}

    void UseConnection(const QDBusConnection& connection) { connection_ = connection; }

    // org.freedesktop.Notifications.Notify, with the program's icon and desktop entry.
    void Notify(const QString& summary, const QString& body);
    // The launcher entry's progress (0 to 1); hidden when `visible` is false. Repeated values
    // within a percent are not sent again.
    void LauncherProgress(double fraction, bool visible);

private:
    QDBusConnection& Connection();

    std::optional<QDBusConnection> connection_;
    int lastPercent_ = -1;
    bool shown_ = false;
};

// The taskbar matches the signal to the installed entry by this name.
inline constexpr const char* kLauncherAppUri = "application://org.korvala.Korvala.desktop";

} // namespace korvala
