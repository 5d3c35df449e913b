/*
 * Runs a private dbus-daemon and answers notification calls on it from a worker thread. start()
 * must succeed first, because it creates the server object and its thread; until then serve() does
 * nothing. serve() runs its work on that thread and waits for it, so the service's state is
 * settled when it returns. The D-Bus slots append to a list that the test reads as a copy under
 * the same mutex.
 */
#include "tests/gui/shell/fake-notification-server.h"

#include <QMutexLocker>
#include <QStandardPaths>

namespace OrvoTest {

namespace {
const char kConnection[] = "orvo-fake-notifications";
const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";
} // namespace

QList<ShownNotification> NotificationServer::shown() const
{
    QMutexLocker locked(&lock);
    return notifications;
}

QStringList NotificationServer::GetCapabilities()
{
    // Sleeps before taking the lock, so a late answer does not hold up shown() on the test thread.
    if (answerDelayMs) QThread::msleep(ulong(answerDelayMs));
    QMutexLocker locked(&lock);
    return capabilities;
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& icon,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int expireTimeout)
{
    QMutexLocker locked(&lock);
    notifications << ShownNotification{appName, replacesId, icon,  summary,
                                       body,    actions,    hints, expireTimeout};
    // The id is the list's new length: 1 for the first notification, 2 for the second. A call with
    // replacesId also adds an entry and gets a new id.
    return uint(notifications.size());
}

FakeNotificationBus::~FakeNotificationBus()
{
    // The order matters: the service leaves the bus while its thread still runs, then the thread
    // ends, and the daemon is killed last.
    serve(false);
    if (server) {
        QMetaObject::invokeMethod(server, &QObject::deleteLater);
        thread.quit();
        thread.wait();
    }
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
    daemon.kill();
    daemon.waitForFinished();
}

bool FakeNotificationBus::start(const QString& folder, QString* why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        *why = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    // --nofork keeps the daemon as this QProcess's own child, so kill() reaches it;
    // --print-address puts the address on stdout, where readLine() picks it up.
    daemon.start(program, {"--session", "--nofork", "--print-address",
                           "--address=unix:path=" + folder + "/notification-bus"});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000)) {
        *why = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    server = new NotificationServer;
    server->moveToThread(&thread);
    thread.start();
    return true;
}

void FakeNotificationBus::serve(bool on, const QStringList& capabilities, int answerDelayMs)
{
    if (!server) return;
    QMetaObject::invokeMethod(
        server,
        [=, this] {
            // For a connection name already in use, connectToBus returns the existing connection,
            // so repeated calls work on the same one.
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QString::fromLatin1(kConnection));
            if (registered) {
                bus.unregisterObject(QString::fromLatin1(kPath));
                bus.unregisterService(QString::fromLatin1(kService));
                registered = false;
            }
            if (!on) return;
            server->capabilities = capabilities;
            server->answerDelayMs = answerDelayMs;
            // Blocks the caller until the lambda has run, so calling serve() from the server's own
            // thread would deadlock.
            registered =
                bus.registerService(QString::fromLatin1(kService)) &&
                bus.registerObject(QString::fromLatin1(kPath), server, QDBusConnection::ExportAllSlots);
        },
        Qt::BlockingQueuedConnection);
}

} // namespace OrvoTest
