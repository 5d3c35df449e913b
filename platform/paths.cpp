/*
 * Resolves the data, pipe and program folders and creates folders on demand. Both configurable
 * folders are looked up in the environment at each call, so nothing is cached.
 */
#include "platform/paths.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace OrvoPlatform {

namespace {

// A variable that is set but empty counts as unset. "/srv//orvo/" comes back as "/srv/orvo".
QString fromEnvOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : QDir::cleanPath(value);
}

} // namespace

QString programDataDir()
{
    return fromEnvOr("ORVO_PROGRAMDATA", QStringLiteral("/var/lib/orvo"));
}

QString applicationDir()
{
    // applicationDirPath() needs the application object; before it exists, the /proc link is
    // resolved instead.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString pipeDir()
{
    return fromEnvOr("ORVO_PIPE_DIR", QStringLiteral("/run/orvo"));
}

Result ensureDir(const QString& dir)
{
    // Cleared so that an older errno is not reported; if it is still 0 after a failure, the
    // general code is used.
    errno = 0;
    if (QDir().mkpath(dir)) return {};
    const int err = errno;
    return Result(err ? win32FromErrno(err) : int(OrvoError::GenFailure),
                  QStringLiteral("cannot create folder %1").arg(dir));
}

} // namespace OrvoPlatform
