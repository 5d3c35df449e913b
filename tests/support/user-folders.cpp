/*
 * Gives a test its own XDG folders by creating each one under the temporary root and exporting its
 * path to the environment.
 */
#include "tests/support/user-folders.h"

#include <QDir>
#include <QFile>

namespace OrvoTest {

void isolateUserFolders(const QTemporaryDir& root)
{
    const struct
    {
        const char* variable;
        const char* folder;
    } folders[] = {{"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& entry : folders) {
        const QString path = root.filePath(QString::fromLatin1(entry.folder));
        QDir().mkpath(path);
        // mkpath leaves the mode to the umask, so owner-only access is set explicitly.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(entry.variable, QFile::encodeName(path));
    }
}

} // namespace OrvoTest
