// See mkdir(2), lstat(2), chmod(2).
#include "platform/user-temp-dir.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// A trailing slash or doubled separator in the variable is cleaned away first: /run/user/1000/
// gives /run/user/1000/orvo.
QString baseFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) return QDir::cleanPath(runtime) + QStringLiteral("/orvo");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache) + QStringLiteral("/orvo/temp");
}

// Returns false whatever happens, so a check can report and leave in one statement; userTempDir()
// ignores the value and returns an empty path itself.
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// The folder must be a real directory of ours, reachable by nobody else.
bool checkPrivate(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    // lstat() does not follow a symbolic link, so a link to a directory fails the S_ISDIR test
    // below.
    if (::lstat(name.constData(), &info) != 0)
        return fail(error, QStringLiteral("cannot inspect %1").arg(path));
    if (!S_ISDIR(info.st_mode)) return fail(error, QStringLiteral("%1 is not a folder").arg(path));
    // Tested before the chmod, because root could change the mode of another user's folder without
    // an error.
    if (info.st_uid != ::geteuid())
        return fail(error, QStringLiteral("%1 belongs to another user").arg(path));
    // A folder at 0755 is narrowed, one at 0700 is left alone.
    if ((info.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return fail(error, QStringLiteral("cannot make %1 private").arg(path));
    return true;
}

} // namespace

QString userTempDir(QString* error)
{
    const QString path = baseFolder();
    const QFileInfo parent(QFileInfo(path).absolutePath());
    // Only the parent is made here, since mkpath() would create the last folder with the default
    // mode.
    if (!QDir().mkpath(parent.absoluteFilePath())) {
        fail(error, QStringLiteral("cannot create folder %1").arg(parent.absoluteFilePath()));
        return {};
    }
    // mkdir with 0700 from the start, so the folder is never open to others.
    const QByteArray name = QFile::encodeName(path);
    // EEXIST may mean a file, a link or a folder; checkPrivate() decides which of them will do.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        fail(error, QStringLiteral("cannot create folder %1").arg(path));
        return {};
    }
    return checkPrivate(path, error) ? path : QString();
}

} // namespace OrvoPlatform
