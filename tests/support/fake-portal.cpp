#include "tests/support/fake-portal.h"

#include <QDBusConnection>
#include <QStandardPaths>

namespace OrvoTest {

namespace {
const char kConnection[] = "orvo-fake-portal";
const char kService[] = "org.freedesktop.portal.Desktop";
const char kPath[] = "/org/freedesktop/portal/desktop";
} // namespace

QDBusVariant PortalSettings::Read(const QString& nameSpace, const QString& key)
{
    if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
        return QDBusVariant(QVariant());
    // Read answers with the value wrapped twice.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme))));
}

FakePortal::~FakePortal()
{
    serve(std::nullopt);
    if (portal) {
        QMetaObject::invokeMethod(portal, &QObject::deleteLater);
        thread.quit();
        thread.wait();
    }
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
    daemon.kill();
    daemon.waitForFinished();
}

bool FakePortal::start(const QString& folder, QString* why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        *why = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    daemon.start(program, {"--session", "--nofork", "--print-address",
                           "--address=unix:path=" + folder + "/portal-bus"});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000)) {
        *why = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    portal = new PortalSettings;
    portal->moveToThread(&thread);
    thread.start();
    return true;
}

void FakePortal::serve(std::optional<uint> scheme)
{
    if (!portal) return;
    QMetaObject::invokeMethod(
        portal,
        [this, scheme] {
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QString::fromLatin1(kConnection));
            if (registered) {
                bus.unregisterObject(QString::fromLatin1(kPath));
                bus.unregisterService(QString::fromLatin1(kService));
                registered = false;
            }
            if (!scheme) return;
            portal->scheme = *scheme;
            registered =
                bus.registerService(QString::fromLatin1(kService)) &&
                bus.registerObject(QString::fromLatin1(kPath), portal, QDBusConnection::ExportAllSlots);
        },
        Qt::BlockingQueuedConnection);
}

} // namespace OrvoTest
