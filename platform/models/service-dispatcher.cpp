// Channel lines, one a line, text:
//   service -> supervisor: "dispatch <name>", "status <state> <controls> <exit> <checkPoint> <waitHint>",
//                          "done <control>" (the handler returned)
//   supervisor -> service: "control <code>"
#include "platform/models/service-dispatcher.h"

#include "platform/error-codes.h"

#include <QMutex>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

QMutex channelLock; // guards the writes on the channel and the fields below
// Set by run() before the service thread starts and not changed after, which lets relayControls()
// read it without the lock.
int channel = -1;
QString runningName;
ServiceDispatcher::ControlHandler handler;

// Takes the channel the supervisor handed down and keeps it from leaking into
// programs the service starts.
int takeChannel()
{
    const QByteArray value = qgetenv("ORVO_SCM_CHANNEL");
    // Removed so that child programs do not inherit the number and a second run() finds no
    // channel.
    qunsetenv("ORVO_SCM_CHANNEL");
    bool ok = false;
    const int fd = value.toInt(&ok);
    struct stat st
    {
    };
    // An unset variable fails in toInt(); the socket check rejects a number that names some other
    // kind of open file.
    if (!ok || fd < 0 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// The caller must hold channelLock. MSG_NOSIGNAL turns a vanished supervisor into a false return
// instead of a SIGPIPE, which by default ends the process.
bool writeLineLocked(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    return channel >= 0 &&
           ::send(channel, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

bool writeLine(const QByteArray& line)
{
    QMutexLocker lock(&channelLock);
    return writeLineLocked(line);
}

void handleControl(const QByteArray& line)
{
    // sizeof counts the terminating zero, so this is 8, the length of "control " with its space:
    // "control 1" yields 1.
    const quint32 code = line.mid(int(sizeof "control")).toUInt();
    ServiceDispatcher::ControlHandler current;
    {
        // Copied out so that the handler runs unlocked: it may call reportStatus(), which takes
        // this same non-recursive mutex and would deadlock.
        QMutexLocker lock(&channelLock);
        current = handler;
    }
    if (current) current(ServiceControl(code));
    writeLine("done " + QByteArray::number(code));
}

// Reads controls until serviceMain has returned or the supervisor is gone.
void relayControls(const std::atomic<bool>& finished)
{
    QByteArray pending;
    while (!finished.load()) {
        pollfd p{channel, POLLIN, 0};
        // The 50 ms limit lets the loop notice `finished` while the supervisor is silent.
        if (::poll(&p, 1, 50) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(channel, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        pending.append(buffer, n);
        // One read may hold several lines or part of one; an unfinished "contr" stays in `pending`
        // until the rest arrives.
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QByteArray line = pending.left(nl);
            if (line.startsWith("control ")) handleControl(line);
        }
    }
}

} // namespace

Result ServiceDispatcher::run(const QString& serviceName, ServiceMain serviceMain)
{
    const int fd = takeChannel();
    if (fd < 0) return OrvoError::FailedServiceControllerConnect;
    {
        QMutexLocker lock(&channelLock);
        channel = fd;
        runningName = serviceName;
        // Sent under the same lock that publishes the channel, so no status line can go out ahead
        // of it.
        if (!writeLineLocked("dispatch " + serviceName.toUtf8()))
            return OrvoError::FailedServiceControllerConnect;
    }
    std::atomic<bool> finished{false};
    std::thread service([&] {
        serviceMain();
        finished.store(true);
    });
    relayControls(finished);
    // When the relay ended because the supervisor went away, this still waits for serviceMain. The
    // thread uses `finished` and `serviceMain` by reference, so it has to end before they do.
    service.join();
    QMutexLocker lock(&channelLock);
    handler = nullptr;
    return 0;
}

Result ServiceDispatcher::registerControlHandler(const QString& serviceName, ControlHandler controlHandler)
{
    QMutexLocker lock(&channelLock);
    if (channel < 0 || serviceName != runningName) return OrvoError::ServiceDoesNotExist;
    handler = std::move(controlHandler);
    return {};
}

Result ServiceDispatcher::reportStatus(const ServiceStatus& s)
{
    // Fields are told apart by position: running, accepting stop and shutdown (1 | 4), with zeros
    // for the rest, gives "status 4 5 0 0 0".
    const QByteArray line = QByteArrayLiteral("status ") + QByteArray::number(quint32(s.state)) + ' ' +
                            QByteArray::number(s.controlsAccepted) + ' ' +
                            QByteArray::number(s.win32ExitCode) + ' ' + QByteArray::number(s.checkPoint) +
                            ' ' + QByteArray::number(s.waitHintMs);
    return writeLine(line) ? Result() : Result(OrvoError::FailedServiceControllerConnect);
}

} // namespace OrvoPlatform
