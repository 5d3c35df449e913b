#include "platform/resolved-client.h"

#include "platform/error-codes.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <sys/socket.h>

namespace {

struct LinkAddress
{
    qint32 family = 0;
    QByteArray bytes;
};

QDBusArgument& operator<<(QDBusArgument& arg, const LinkAddress& a)
{
    arg.beginStructure();
    arg << a.family << a.bytes;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, LinkAddress& a)
{
    arg.beginStructure();
    arg >> a.family >> a.bytes;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(LinkAddress)
namespace OrvoPlatform {

static QDBusArgument& operator<<(QDBusArgument& arg, const ResolvedDomain& d)
{
    arg.beginStructure();
    arg << d.name << d.routingOnly;
    arg.endStructure();
    return arg;
}

static const QDBusArgument& operator>>(const QDBusArgument& arg, ResolvedDomain& d)
{
    arg.beginStructure();
    arg >> d.name >> d.routingOnly;
    arg.endStructure();
    return arg;
}

} // namespace OrvoPlatform

Q_DECLARE_METATYPE(OrvoPlatform::ResolvedDomain)

namespace OrvoPlatform {

namespace {

constexpr int kCallTimeoutMs = 2000;

void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<LinkAddress>();
        qDBusRegisterMetaType<QList<LinkAddress>>();
        qDBusRegisterMetaType<ResolvedDomain>();
        qDBusRegisterMetaType<QList<ResolvedDomain>>();
        return true;
    }();
    Q_UNUSED(once);
}

int codeOf(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return OrvoError::AccessDenied;
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name.endsWith(QLatin1String(".NoSuchLink")))
        return OrvoError::NotFound;
    if (name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs")) return OrvoError::InvalidParameter;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return OrvoError::Timeout;
    return OrvoError::GenFailure;
}

Result call(const QString& method, const QVariantList& args, QDBusMessage* answer = nullptr)
{
    registerTypes();
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(ResolvedClient::kService), QStringLiteral("/org/freedesktop/resolve1"),
        QStringLiteral("org.freedesktop.resolve1.Manager"), method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::systemBus().call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Result(codeOf(reply),
                      QStringLiteral("resolve1.%1 failed: %2").arg(method, reply.errorMessage()));
    if (answer) *answer = reply;
    return {};
}

} // namespace

bool ResolvedClient::isRunning()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
}

Result ResolvedClient::setLinkDns(quint32 ifIndex, const QList<SocketAddress>& servers)
{
    registerTypes();
    QList<LinkAddress> list;
    for (const SocketAddress& s : servers) {
        LinkAddress a;
        a.family = s.isV4() ? AF_INET : AF_INET6;
        a.bytes = s.isV4() ? QByteArray(reinterpret_cast<const char*>(s.bytes.data()), 4)
                           : QByteArray(reinterpret_cast<const char*>(s.bytes.data()), 16);
        list << a;
    }
    return call(QStringLiteral("SetLinkDNS"), {qint32(ifIndex), QVariant::fromValue(list)});
}

Result ResolvedClient::setLinkDomains(quint32 ifIndex, const QList<ResolvedDomain>& domains)
{
    registerTypes();
    return call(QStringLiteral("SetLinkDomains"), {qint32(ifIndex), QVariant::fromValue(domains)});
}

Result ResolvedClient::setLinkDefaultRoute(quint32 ifIndex, bool enable)
{
    return call(QStringLiteral("SetLinkDefaultRoute"), {qint32(ifIndex), enable});
}

Result ResolvedClient::revertLink(quint32 ifIndex)
{
    return call(QStringLiteral("RevertLink"), {qint32(ifIndex)});
}

Result ResolvedClient::flushCaches()
{
    return call(QStringLiteral("FlushCaches"), {});
}

Result ResolvedClient::linkDomains(quint32 ifIndex, QList<ResolvedDomain>* domains)
{
    domains->clear();
    QDBusMessage reply;
    if (const Result rc = call(QStringLiteral("GetLink"), {qint32(ifIndex)}, &reply); !rc.ok()) return rc;
    const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kService), path,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({QStringLiteral("org.freedesktop.resolve1.Link"), QStringLiteral("Domains")});
    const QDBusMessage answer = QDBusConnection::systemBus().call(get, QDBus::Block, kCallTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        return Result(codeOf(answer), QStringLiteral("resolve1 link Domains: %1").arg(answer.errorMessage()));
    const QDBusArgument arg =
        answer.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    arg >> *domains;
    return {};
}

} // namespace OrvoPlatform
