// The backup document: every listed server's profile, unsealed, and the backed-up
// settings, in one JSON file the user keeps. It holds keys and passwords in the
// clear, so the file is only ever readable by its owner.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QSettings;
class ServerStore;

// The value of "orvoBackup" in the documents this version writes and restores.
inline constexpr int kBackupFormatVersion = 1;

// The settings a backup carries.
QStringList backupSettingsKeys();

// "orvoBackup", "active" (index of the current server, -1 when not among them),
// "servers" ({"config": profile} in list order, unreadable files left out) and
// "settings" (the backup keys the store holds, as typed JSON values).
QJsonObject buildBackupJson(const ServerStore& store, const QSettings& settings);

// Writes `document` indented to `path`, atomically, with mode 0600 also over
// an existing file. False with `error` set; an existing file is then untouched.
bool writeBackupFile(const QString& path, const QJsonObject& document, QString* error);

enum class BackupCheck
{
    Valid,
    NotBackup,      // no "orvoBackup" key: some other file
    UnknownVersion, // a backup of a format this version does not know
    NoServers,      // a backup without one usable server
};

BackupCheck checkBackupDocument(const QJsonObject& document);

// The profiles a restore writes, in backup order; `activeIndex` becomes the
// position among them of the backup's current server, or -1.
QList<QJsonObject> backupProfiles(const QJsonObject& document, int* activeIndex);

// Texts of the backup page and its sheets.
QString backupWarningText();
QString backupRefusalText(BackupCheck check);
