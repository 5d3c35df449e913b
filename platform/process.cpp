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

bool executablePath(QString* path, int* error)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        *error = win32FromErrno(errno);
        return false;
    }
    *path = QFile::decodeName(QByteArray(buffer, int(n)));
    return true;
}

bool terminateProcess(qint64 pid, int* error)
{
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) {
        *error = pid <= 0 ? int(OrvoError::InvalidParameter) : win32FromErrno(errno);
        return false;
    }
    return true;
}

} // namespace OrvoPlatform
