/*
 * Small wrappers over POSIX calls for process-wide settings, the program's own path and ending
 * another process.
 */
#include "platform/process.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace OrvoPlatform {

void hideConsoleWindow() {}

void ignoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

bool isElevated()
{
    return ::geteuid() == 0;
}

Result executablePath(QString* path)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink() writes no terminating NUL, so the path is built from the returned length.
    if (n <= 0) return Result::fromErrno(QStringLiteral("readlink(/proc/self/exe)"), errno);
    *path = QFile::decodeName(QByteArray(buffer, int(n)));
    return {};
}

Result terminateProcess(qint64 pid)
{
    // kill() gives such ids a wider meaning: 0 signals the caller's process group and -1 every
    // process it may signal.
    if (pid <= 0) return Result(OrvoError::InvalidParameter, QStringLiteral("no process id"));
    if (::kill(pid_t(pid), SIGKILL) != 0) return Result::fromErrno(QStringLiteral("kill"), errno);
    return {};
}

} // namespace OrvoPlatform
