// A stand-in for systemd-resolved's bus API on a private bus: owns
// org.freedesktop.resolve1, answers the Manager calls ORVO makes and the
// links' Domains property, and prints one line per call on stdout:
//   SetLinkDNS 5 198.51.100.53,2001:db8::53
//   SetLinkDomains 5 ~.,lan.example
//   SetLinkDefaultRoute 5 true | RevertLink 5 | FlushCaches | GetLink 3
// Arguments: the bus address, then "<ifindex>=<domain>[,~<domain>...]" for
// links that have domains to begin with.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHostAddress>
#include <QMap>

#include <cstdio>

namespace {

struct Domain
{
    QString name;
    bool routingOnly = false;
};

QDBusArgument& operator<<(QDBusArgument& arg, const Domain& d)
{
    arg.beginStructure();
    arg << d.name << d.routingOnly;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Domain& d)
{
    arg.beginStructure();
    arg >> d.name >> d.routingOnly;
    arg.endStructure();
    return arg;
}

QString domainsText(const QList<Domain>& domains)
{
    QStringList out;
    for (const Domain& d : domains)
        out << (d.routingOnly ? QStringLiteral("~") : QString()) + d.name;
    return out.join(QLatin1Char(','));
}

} // namespace

Q_DECLARE_METATYPE(Domain)

namespace {

const QString kLinkPrefix = QStringLiteral("/org/freedesktop/resolve1/link/_3");

class Resolve1 : public QDBusVirtualObject
{
public:
    QMap<int, QList<Domain>> domains;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override
    {
        const QVariantList args = m.arguments();
        QString line = m.member();
        QDBusMessage reply = m.createReply();
        if (m.path().startsWith(kLinkPrefix) && m.member() == QLatin1String("Get")) {
            const int index = m.path().mid(kLinkPrefix.size()).toInt();
            line = QStringLiteral("Get %1 %2").arg(index).arg(args.value(1).toString());
            reply =
                m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(domains.value(index)))));
        } else if (m.member() == QLatin1String("SetLinkDNS")) {
            QStringList servers;
            const QDBusArgument list = args.value(1).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                qint32 family = 0;
                QByteArray bytes;
                list.beginStructure();
                list >> family >> bytes;
                list.endStructure();
                QHostAddress a;
                if (bytes.size() == 4)
                    a.setAddress(quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 |
                                 quint32(quint8(bytes[2])) << 8 | quint8(bytes[3]));
                else if (bytes.size() == 16)
                    a.setAddress(reinterpret_cast<const quint8*>(bytes.constData()));
                servers << QStringLiteral("%1:%2").arg(family).arg(a.toString());
            }
            list.endArray();
            line += QStringLiteral(" %1 %2").arg(args.value(0).toInt()).arg(servers.join(QLatin1Char(',')));
        } else if (m.member() == QLatin1String("SetLinkDomains")) {
            QList<Domain> list;
            args.value(1).value<QDBusArgument>() >> list;
            domains[args.value(0).toInt()] = list;
            line += QStringLiteral(" %1 %2").arg(args.value(0).toInt()).arg(domainsText(list));
        } else if (m.member() == QLatin1String("SetLinkDefaultRoute")) {
            line += QStringLiteral(" %1 %2")
                        .arg(args.value(0).toInt())
                        .arg(args.value(1).toBool() ? "true" : "false");
        } else if (m.member() == QLatin1String("RevertLink")) {
            domains.remove(args.value(0).toInt());
            line += QStringLiteral(" %1").arg(args.value(0).toInt());
        } else if (m.member() == QLatin1String("GetLink")) {
            line += QStringLiteral(" %1").arg(args.value(0).toInt());
            reply = m.createReply(
                QVariant::fromValue(QDBusObjectPath(kLinkPrefix + QString::number(args.value(0).toInt()))));
        } else if (m.member() != QLatin1String("FlushCaches")) {
            reply =
                m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), m.member());
        }
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        bus.send(reply);
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Domain>();
    qDBusRegisterMetaType<QList<Domain>>();
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    Resolve1 resolve1;
    for (const QString& link : args.mid(2)) {
        const qsizetype eq = link.indexOf(QLatin1Char('='));
        QList<Domain> list;
        for (const QString& name : link.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            list << Domain{name.startsWith(QLatin1Char('~')) ? name.mid(1) : name,
                           name.startsWith(QLatin1Char('~'))};
        resolve1.domains[link.left(eq).toInt()] = list;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(args[1], QStringLiteral("resolve1"));
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/resolve1"), &resolve1,
                                   QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.resolve1")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
