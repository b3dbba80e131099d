/*
 * Sends notifications and taskbar progress over one session bus connection, which is opened on
 * first use and kept. Both senders call Connection() first and give up silently when it is not
 * connected; that call also fills connection_, which they dereference afterwards.
 */
#include "app/desktop_bus.h"

#include "common/app_info.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace korvala {

QDBusConnection& DesktopBus::Connection() {
    // Not at start-up: a window that never runs a job never touches the bus.
    if (!connection_)
        connection_ = QDBusConnection::sessionBus();
    return *connection_;
}

void DesktopBus::Notify(const QString& summary, const QString& body) {
    if (!Connection().isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.korvala.Korvala"));
    // The 0 replaces no earlier notification and the -1 leaves the display time to the desktop; 0u
    // is unsigned because D-Bus matches argument types exactly.
    call << QString::fromLatin1(kAppTitle) << 0u << QStringLiteral("org.korvala.Korvala") << summary
         << body << QStringList() << hints << -1;
    // The reply (the notification's id) is of no use to the window: sent without waiting.
    connection_->send(call);
}

void DesktopBus::LauncherProgress(double fraction, bool visible) {
    if (!Connection().isConnected())
        return;
    // 0.421 and 0.424 both give 42, so the second is dropped below. Hidden counts as -1, which is
    // also the initial state, so hiding an entry that was never shown sends nothing.
    const int percent =
        visible ? static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)) : -1;
    if (percent == lastPercent_ && visible == shown_)
        return;
    lastPercent_ = percent;
    shown_ = visible;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/korvala/Korvala/LauncherEntry"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), visible ? percent / 100.0 : 0.0);
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << QString::fromLatin1(kLauncherAppUri) << properties;
    connection_->send(signal);
}

} // namespace korvala
