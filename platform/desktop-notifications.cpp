#include "platform/desktop-notifications.h"

#include "platform/desktop-color-scheme.h"
#include "platform/error-codes.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariantMap>

namespace OrvoPlatform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

int codeOf(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage) return OrvoError::Success;
    const QDBusError::ErrorType error = QDBusError(reply).type();
    if (error == QDBusError::NoReply || error == QDBusError::Timeout) return OrvoError::Timeout;
    if (error == QDBusError::ServiceUnknown || error == QDBusError::Disconnected) return OrvoError::NotFound;
    return OrvoError::GenFailure;
}

// One call on a private connection, so that the bus is looked up every time
// (a session that starts its bus later is found, tests can point elsewhere).
QDBusMessage callServer(const QDBusMessage& call, int timeoutMs)
{
    const QString address = sessionBusAddress();
    if (address.isEmpty())
        return QDBusMessage::createError(QDBusError::Disconnected, QStringLiteral("no session bus"));
    static QAtomicInt serial;
    const QString name = QStringLiteral("orvo-notifications-%1").arg(serial.fetchAndAddRelaxed(1));
    QDBusMessage reply;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        reply = bus.isConnected()
                    ? bus.call(call, QDBus::Block, timeoutMs)
                    : QDBusMessage::createError(QDBusError::Disconnected, QStringLiteral("bus unreachable"));
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

} // namespace

DesktopNotifications::DesktopNotifications(int timeoutMs) : timeoutMs(timeoutMs) {}

Result DesktopNotifications::capabilities(QStringList* names) const
{
    const QDBusMessage reply = callServer(
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities")),
        timeoutMs);
    const int code = codeOf(reply);
    if (code == OrvoError::Success && names)
        *names = reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
    return code;
}

Result DesktopNotifications::notify(const DesktopNotification& notification, quint32* id) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!notification.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), notification.desktopEntry);
    call << notification.appName << quint32(0) << QString() << notification.summary << notification.body
         << QStringList() << hints << qint32(-1);
    const QDBusMessage reply = callServer(call, timeoutMs);
    const int code = codeOf(reply);
    if (code == OrvoError::Success && id && !reply.arguments().isEmpty())
        *id = reply.arguments().constFirst().toUInt();
    return code;
}

} // namespace OrvoPlatform
