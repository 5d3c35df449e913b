/*
 * Writes the daemon log as one locked sequence per line: roll the file over if it is too large,
 * see whether the path is now free, append, then give the users group access to a file just begun.
 * Clearing takes the same lock, so it cannot fall between those steps. The access part reads the
 * file's access list, adds the group, writes the list back and reads it once more to see what the
 * group really got.
 */
#include "service/core/service-log.h"

#include "service/core/logging-backend.h"

#include "platform/error-codes.h"
#include "platform/file-access.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace OrvoService {

namespace {

// Not recursive: rotateLogFile and grantUsersLogAccess run while appendDaemonLog holds it, so they
// must neither take it nor log through appendDaemonLog.
QMutex logLock;

const QString kUsersGroup = QStringLiteral("users");

} // namespace

QString daemonLogPath()
{
    return OrvoPlatform::programDataDir() + QStringLiteral("/tunnel-daemon.log");
}

void rotateLogFile(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    // A file of exactly the limit stays: with 5242880 the roll-over comes at 5242881 bytes.
    if (!info.exists() || info.size() <= limit) return;
    const QString older = path + QStringLiteral(".1");
    // QFile::rename does not overwrite, so the older generation has to go first or the log would
    // stay in place and keep growing.
    QFile::remove(older);
    QFile::rename(path, older);
}

void appendDaemonLog(const QString& text)
{
    QMutexLocker lock(&logLock); // the time too, so lines follow each other in time order
    const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                             LoggingBackend::safeLogText(text))
                                .toUtf8() +
                            "\r\n";
    const QString path = daemonLogPath();
    rotateLogFile(path, kDaemonLogLimit);
    // Checked after the roll-over and before the append: earlier it would see the old file, later
    // the new one, and the grant would be skipped.
    const bool fresh = !QFileInfo::exists(path);
    OrvoPlatform::FileAccess::appendNoFollow(path, line, kServiceLogMode);
    // A file begun by a roll-over needs the users' access the start gave the old one.
    if (fresh) grantUsersLogAccess(path, nullptr);
}

void clearDaemonLog()
{
    QMutexLocker lock(&logLock);
    const QString path = daemonLogPath();
    for (const QString& file : {path, path + QStringLiteral(".1")}) {
        const OrvoPlatform::Result emptied = OrvoPlatform::FileAccess::truncateNoFollow(file);
        // A log that has not rolled over has no ".1", so a missing file is no reason to warn; a
        // failure on one file does not stop the other.
        if (!emptied.ok() && emptied.code() != OrvoError::FileNotFound)
            qWarning("service log not cleared: %s", qUtf8Printable(emptied.text()));
    }
}

QString securityDescriptorText(const OrvoPlatform::FileAcl* acl)
{
    if (!acl || !acl->isValid()) return QStringLiteral("<null-sd>");
    QString text;
    const OrvoPlatform::Result printed = acl->text(&text);
    return printed.ok() ? text : QStringLiteral("<sddl-err %1>").arg(printed.code());
}

namespace {

bool grantSteps(const QString& path, QStringList* steps)
{
    OrvoPlatform::FileAcl acl;
    const OrvoPlatform::Result got = acl.read(path);
    steps->append(QStringLiteral("GetSecInfo=%1").arg(got.code()));
    if (!got.ok()) return false;
    steps->append(QStringLiteral("before='%1'").arg(securityDescriptorText(&acl)));
    const OrvoPlatform::Result granted = acl.grantGroup(
        kUsersGroup, OrvoPlatform::FileRights::GenericRead | OrvoPlatform::FileRights::GenericWrite);
    if (!granted.ok()) {
        steps->append(QStringLiteral("SetEntriesInAcl err=%1").arg(granted.code()));
        return false;
    }
    const OrvoPlatform::Result set = acl.write(path);
    steps->append(QStringLiteral("SetSecInfo=%1").arg(set.code()));
    if (!set.ok()) return false;

    OrvoPlatform::FileAcl back;
    // The list is already written here, so a failed check still counts as success; only rights
    // that were read and fall short give false.
    if (const OrvoPlatform::Result read = back.read(path); !read.ok()) {
        steps->append(QStringLiteral("readback err=%1").arg(read.code()));
        return true;
    }
    steps->append(QStringLiteral("after='%1'").arg(securityDescriptorText(&back)));
    quint32 rights = 0;
    if (const OrvoPlatform::Result found = back.effectiveRights(kUsersGroup, &rights); !found.ok()) {
        steps->append(QStringLiteral("GetEffectiveRights err=%1").arg(found.code()));
        return true;
    }
    const quint32 needed = OrvoPlatform::FileRights::WriteData | OrvoPlatform::FileRights::AppendData;
    const bool canWrite = (rights & needed) == needed;
    steps->append(QStringLiteral("usersRights=0x%1 write=%2")
                      .arg(rights, 8, 16, QLatin1Char('0'))
                      .arg(canWrite ? QStringLiteral("yes") : QStringLiteral("NO")));
    return canWrite;
}

} // namespace

bool grantUsersLogAccess(const QString& path, QString* details)
{
    QStringList steps;
    const bool ok = grantSteps(path, &steps);
    // The steps are handed over on failure too, so the last one shows where the grant stopped.
    if (details) *details = steps.join(QStringLiteral("; "));
    return ok;
}

} // namespace OrvoService
