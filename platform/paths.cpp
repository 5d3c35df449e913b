#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace OrvoPlatform {

namespace {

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
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString pipeDir()
{
    return fromEnvOr("ORVO_PIPE_DIR", QStringLiteral("/run/orvo"));
}

bool ensureDir(const QString& dir, QString* error)
{
    if (QDir().mkpath(dir)) return true;
    if (error) *error = QStringLiteral("cannot create folder %1").arg(dir);
    return false;
}

} // namespace OrvoPlatform
