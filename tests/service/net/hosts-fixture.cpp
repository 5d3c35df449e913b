/*
 * Bind-mounts two files of the caller over /etc/hosts and /etc/resolv.conf in a private mount
 * namespace, stopping at the first failure with its reason in why.
 */
#include "tests/service/net/hosts-fixture.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace OrvoTest {

namespace {

bool bind(const QString& from, const char* onto, QString* why)
{
    if (::mount(QFile::encodeName(from).constData(), onto, nullptr, MS_BIND, nullptr) == 0) return true;
    *why = QStringLiteral("bind %1 on %2: %3").arg(from, onto, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

} // namespace

bool useHostsFile(const QString& hostsPath, const QString& emptyResolvConf, QString* why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root for a private mount namespace");
        return false;
    }
    // The recursive private remount must precede the binds: a new namespace can inherit shared
    // mounts, and the binds would then spread to the host.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = QStringLiteral("private mount namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return bind(hostsPath, "/etc/hosts", why) && bind(emptyResolvConf, "/etc/resolv.conf", why);
}

} // namespace OrvoTest
