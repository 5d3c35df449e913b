// Desktop notifications, the stand-in for Windows toasts: the
// org.freedesktop.Notifications service on the session bus
// (https://specifications.freedesktop.org/notification-spec/latest/).
#pragma once

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace OrvoPlatform {

struct DesktopNotification
{
    QString appName;
    QString summary; // plain text
    QString body;    // markup when the server lists "body-markup", else plain text
    // The desktop file (without ".desktop") the server may take the icon and
    // application from, as Windows takes them from the application id.
    QString desktopEntry;
};

class DesktopNotifications
{
public:
    // Each call opens its own connection to the session bus as
    // sessionBusAddress() finds it and waits at most `timeoutMs` for an answer.
    explicit DesktopNotifications(int timeoutMs = 500);

    // The server's capabilities (GetCapabilities). 0, 1168 when there is no
    // session bus or no server on it, 1460 when the server did not answer in
    // time, 31 for any other failure.
    Result capabilities(QStringList* names) const;

    // Shows one notification with the server's default expiry (Notify). Codes as above;
    // `id` gets the server's number for it.
    Result notify(const DesktopNotification& notification, quint32* id = nullptr) const;

private:
    int timeoutMs;
};

} // namespace OrvoPlatform
