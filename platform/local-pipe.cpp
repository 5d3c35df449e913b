// See unix(7) for SO_PEERCRED.
#include "platform/local-pipe.h"

#include "platform/error-codes.h"
#include "platform/paths.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

const QString kStale = QStringLiteral("stale pipe exists and cannot be removed");

// The default folder belongs to root and is not writable by users, so nobody
// else can plant a socket where the service's is expected.
Result preparePipeDir()
{
    const QString dir = pipeDir();
    if (const Result made = ensureDir(dir); !made.ok()) return made;
    // Set explicitly so that the umask cannot keep users from reaching the sockets inside. A
    // folder chosen through ORVO_PIPE_DIR does not get this mode.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("ORVO_PIPE_DIR"))
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    return {};
}

} // namespace

QString LocalPipe::socketPath(const QString& pipeName)
{
    const QString base = pipeName.section(QLatin1Char('\\'), -1);
    return pipeDir() + QLatin1Char('/') + base;
}

bool LocalPipe::isAnswering(const QString& socketPath, int timeoutMs)
{
    QLocalSocket probe;
    // The probe is a real connection: a live server sees a client that leaves at once without
    // sending anything.
    probe.connectToServer(socketPath);
    const bool up = probe.waitForConnected(timeoutMs);
    probe.abort();
    return up;
}

Result LocalPipe::listen(QLocalServer& server, const QString& pipeName, Access access)
{
    if (const Result prepared = preparePipeDir(); !prepared.ok()) return prepared;
    const QString path = socketPath(pipeName);
    // A socket file outlives a process that died without removing it, and binding to an existing
    // path fails, so a leftover has to go first.
    if (QFile::exists(path)) {
        if (isAnswering(path)) return Result(OrvoError::Busy, kStale);
        QLocalServer::removeServer(path);
        if (QFile::exists(path)) return Result(OrvoError::AccessDenied, kStale);
    }
    // Has to precede listen(), which applies the options as it creates the socket.
    // UserAccessOption admits the user this process runs as, which is root only when the process
    // is.
    server.setSocketOptions(access == Access::LocalUsers ? QLocalServer::WorldAccessOption
                                                         : QLocalServer::UserAccessOption);
    if (!server.listen(path))
        return Result(OrvoError::GenFailure, QStringLiteral("listen failed on %1").arg(pipeName));
    return {};
}

bool LocalPipe::peerCredentials(qintptr socketDescriptor, uint* uid, qint64* pid)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    // The kernel records these credentials when the peer calls connect() or listen(), so a later
    // change of user does not show. On failure neither output is written.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    if (uid) *uid = cred.uid;
    if (pid) *pid = cred.pid;
    return true;
}

bool LocalPipe::isTrustedServer(qintptr socketDescriptor, uint* uid)
{
    uint peer = 0;
    if (!peerCredentials(socketDescriptor, &peer)) return false;
    // Reported before the verdict, so a caller that gets false can still name the peer's user.
    if (uid) *uid = peer;
    return peer == 0 || peer == ::geteuid();
}

} // namespace OrvoPlatform
