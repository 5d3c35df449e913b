#include "tests/support/test-environment.h"

#include <QDir>
#include <QProcess>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvoTest {

void isolateFolders(const QTemporaryDir& root)
{
    const QString data = root.filePath(QStringLiteral("programdata"));
    const QString pipes = root.filePath(QStringLiteral("run"));
    QDir().mkpath(data);
    QDir().mkpath(pipes);
    qputenv("ORVO_PROGRAMDATA", QFile::encodeName(data));
    qputenv("ORVO_PIPE_DIR", QFile::encodeName(pipes));
    // The machine's resolver stays out of reach: a resolv.conf of the test's
    // own, and a system bus that is not there (so no systemd-resolved).
    const QString etc = root.filePath(QStringLiteral("etc"));
    QDir().mkpath(etc);
    QFile::copy(QStringLiteral("/etc/resolv.conf"), etc + QStringLiteral("/resolv.conf"));
    qputenv("ORVO_RESOLV_CONF", QFile::encodeName(etc + QStringLiteral("/resolv.conf")));
    // An empty system root: no systemd as PID 1, no unit folder of the machine's.
    qputenv("ORVO_SYSTEM_ROOT", QFile::encodeName(root.filePath(QStringLiteral("system"))));
    // A cgroup name of the test's own for split tunnelling by application.
    qputenv("ORVO_SPLIT_CGROUP", QByteArray("orvo-split-test-") + QByteArray::number(::getpid()));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(root.filePath(QStringLiteral("no-system-bus"))));
}

bool enterPrivateNetworkNamespace(QString* why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root to create a private network namespace");
        return false;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        *why =
            QStringLiteral("unshare(CLONE_NEWNET) failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}) != 0) {
        *why = QStringLiteral("cannot bring loopback up in the new namespace");
        return false;
    }
    return true;
}

int fileMode(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

QString logModeFaults(const QStringList& serviceLogs, const QStringList& programLogs)
{
    QStringList faults;
    for (const QString& path : serviceLogs) {
        const int mode = fileMode(path);
        if (mode < 0 || (mode & 0707) != 0600)
            faults << QStringLiteral("%1: %2").arg(path, QString::number(mode, 8));
    }
    for (const QString& path : programLogs) {
        const int mode = fileMode(path);
        if (mode != 0600) faults << QStringLiteral("%1: %2").arg(path, QString::number(mode, 8));
    }
    return faults.join(QStringLiteral("; "));
}

QString programPath(const QString& name)
{
    return QStringLiteral(ORVO_BIN_DIR) + QLatin1Char('/') + name;
}

} // namespace OrvoTest
