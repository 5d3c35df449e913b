/*
 * Keeps one guarded copy of the interface per user, with a lock file deciding who holds the place
 * and a local socket for reaching that holder. claim() takes the lock and then listens; a copy
 * that finds the lock held probes the socket and either asks the holder to come forward or waits
 * for it to start answering or let go. Without a private folder or a working socket the result is
 * Unguarded.
 */
#include "gui/shell/single-instance.h"

#include "gui/shell/interface-logs.h"
#include "platform/user-temp-dir.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {

bool answers(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool connected = socket.waitForConnected(SingleInstanceGuard::kProbeWaitMs);
    socket.abort();
    return connected;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QObject* parent) : QObject(parent) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

QString SingleInstanceGuard::channelPath(QString* error)
{
    const QString dir = OrvoPlatform::userTempDir(error);
    if (dir.isEmpty()) return {};
    // The folder is made and checked as the user's own, so its owner is the user.
    return dir + QStringLiteral("/ORVO-GUI-") + QString::number(QFileInfo(dir).ownerId());
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim(int probes)
{
    QString why;
    const QString path = channelPath(&why);
    if (path.isEmpty()) {
        bootLog(
            QStringLiteral("single instance: no private folder (%1) - running without the guard").arg(why));
        return Claim::Unguarded;
    }
    delete lock;
    lock = new QLockFile(path + QStringLiteral(".lock"));
    // Only a dead holder makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    for (int probe = 1; probe <= probes; ++probe) {
        if (lock->tryLock(0)) return listen(path) ? Claim::Instance : Claim::Unguarded;
        // Held but silent: the holder may have taken the lock and not be listening yet, or be on
        // its way out.
        if (!answers(path)) return waitForStartingHolder(path);
        // A holder that answers may be about to give way to its successor, so it gets time to
        // release: 3 probes make three tries with two pauses.
        if (probe < probes) QThread::msleep(kProbePauseMs);
    }
    askToRaise(path);
    return Claim::AnotherRuns;
}

SingleInstanceGuard::Claim SingleInstanceGuard::waitForStartingHolder(const QString& path)
{
    const QDeadlineTimer deadline(kStartingHolderMs);
    while (!deadline.hasExpired()) {
        if (lock->tryLock(0)) return listen(path) ? Claim::Instance : Claim::Unguarded;
        if (answers(path)) {
            askToRaise(path);
            return Claim::AnotherRuns;
        }
        QThread::msleep(50);
    }
    bootLog(QStringLiteral("single instance: the running copy does not answer - running without the guard"));
    return Claim::Unguarded;
}

bool SingleInstanceGuard::listen(const QString& path)
{
    // Holding the lock makes any socket file left there a dead one.
    QLocalServer::removeServer(path);
    instanceServer = new QLocalServer(this);
    instanceServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (instanceServer->listen(path)) return true;
    bootLog(QStringLiteral("single instance: cannot listen (%1) - running without the guard")
                .arg(instanceServer->errorString()));
    delete instanceServer;
    instanceServer = nullptr;
    // Kept locked, later copies would find a holder that never answers and wait out the full
    // deadline.
    lock->unlock();
    return false;
}

void SingleInstanceGuard::askToRaise(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(kProbeWaitMs)) {
        socket.write("raise\n");
        // Blocks until the bytes are written, since no event loop is run here to send them.
        socket.waitForBytesWritten(kProbeWaitMs);
        socket.disconnectFromServer();
    }
    bootLog(QStringLiteral("single instance: another copy is running - asked it to come forward, exiting"));
}

void SingleInstanceGuard::release()
{
    // The socket closes before the lock is freed; the other way round, closing could remove the
    // socket file a successor had just made. A second call finds nothing left to do.
    if (instanceServer) {
        instanceServer->close();
        delete instanceServer;
        instanceServer = nullptr;
    }
    if (lock) lock->unlock();
}
