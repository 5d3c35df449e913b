#include "platform/desktop-color-scheme.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>

namespace OrvoPlatform {

namespace {

// The portal wraps the value in one variant (ReadOne) or two (Read).
std::optional<uint> unwrapScheme(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok ? std::optional<uint>(scheme) : std::nullopt;
}

std::optional<uint> readScheme(const QDBusConnection& bus, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return unwrapScheme(reply.arguments().constFirst());
}

} // namespace

int appsUseLightThemeFor(std::optional<uint> colorScheme)
{
    if (!colorScheme) return 0;
    return *colorScheme == 1 ? 0 : 1;
}

QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (runtime.isEmpty() || !QFileInfo(socket).exists()) return {};
    return QStringLiteral("unix:path=") + socket;
}

int appsUseLightTheme(int timeoutMs)
{
    const QString address = sessionBusAddress();
    if (address.isEmpty()) return appsUseLightThemeFor(std::nullopt);
    // A private connection per call, so that the address is looked up each time.
    static QAtomicInt serial;
    const QString name = QStringLiteral("orvo-color-scheme-%1").arg(serial.fetchAndAddRelaxed(1));
    std::optional<uint> scheme;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected()) scheme = readScheme(bus, timeoutMs);
    }
    QDBusConnection::disconnectFromBus(name);
    return appsUseLightThemeFor(scheme);
}

} // namespace OrvoPlatform
