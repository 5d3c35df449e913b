/*
 * Builds, writes, checks and reads back the JSON document of a backup. buildBackupJson collects
 * profiles and settings for writeBackupFile to put on disk; on the way back checkBackupDocument
 * decides whether a document is usable, and backupProfiles extracts its servers. The check calls
 * backupProfiles itself, so both agree on what a usable server is. The "active" index counts
 * entries of "servers", and both directions have to correct it for skipped ones.
 */
#include "gui/profiles/backup-document.h"

#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/server-store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>

namespace {

QJsonValue settingToJson(const QString& key, const QVariant& stored)
{
    // The JSON type follows the key table, not the stored variant, since a settings store may hand
    // a bool or number back as text. A key the table does not know is written as text.
    const OrvoSettings::KeyInfo* info = OrvoSettings::findKey(key);
    switch (info ? info->type : OrvoSettings::KeyType::Text) {
    case OrvoSettings::KeyType::Bool:
        return stored.toBool();
    case OrvoSettings::KeyType::Int:
        return stored.toLongLong();
    case OrvoSettings::KeyType::TextList:
        return QJsonArray::fromStringList(stored.toStringList());
    default:
        return stored.toString();
    }
}

} // namespace

QStringList backupSettingsKeys()
{
    return OrvoSettings::backupKeys();
}

QJsonObject buildBackupJson(const ServerStore& store, const QSettings& settings)
{
    const QString current = store.serverConfigPath();
    QJsonArray servers;
    int active = -1;
    for (const QString& path : store.serverFiles()) {
        const QJsonObject profile = ServerStore::configFromFile(path);
        if (profile.isEmpty()) continue;
        // The index is the number of servers kept so far, not the position in the list: with the
        // second of three files unreadable and the third current, `active` becomes 1.
        if (path == current) active = servers.size();
        servers.append(QJsonObject{{QStringLiteral("config"), profile}});
    }
    QJsonObject values;
    for (const QString& key : backupSettingsKeys()) {
        // An unset key is left out instead of written with a default, so a restore leaves that
        // setting alone.
        if (settings.contains(key)) values.insert(key, settingToJson(key, settings.value(key)));
    }
    return {{QStringLiteral("orvoBackup"), kBackupFormatVersion},
            {QStringLiteral("active"), active},
            {QStringLiteral("servers"), servers},
            {QStringLiteral("settings"), values}};
}

bool writeBackupFile(const QString& path, const QJsonObject& document, QString* error)
{
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    QSaveFile file(path);
    // The temporary file takes the owner-only mode before a byte of it is written.
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    file.write(text) == text.size() && file.commit();
    // The chain stops at the first step that fails, and only commit() replaces the target. `error`
    // must not be null; it is written on failure only.
    if (!ok) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
    }
    return ok;
}

BackupCheck checkBackupDocument(const QJsonObject& document)
{
    if (!document.contains(QLatin1String("orvoBackup"))) return BackupCheck::NotBackup;
    const QJsonValue marker = document.value(QLatin1String("orvoBackup"));
    // Compared as a double so that 1.5 does not pass as version 1; the text "1" is refused too.
    if (!marker.isDouble() || marker.toDouble() != kBackupFormatVersion) return BackupCheck::UnknownVersion;
    int active = -1;
    return backupProfiles(document, &active).isEmpty() ? BackupCheck::NoServers : BackupCheck::Valid;
}

QList<QJsonObject> backupProfiles(const QJsonObject& document, int* activeIndex)
{
    const QJsonArray entries = document.value(QLatin1String("servers")).toArray();
    const QJsonValue stored = document.value(QLatin1String("active"));
    // A missing or non-integer index becomes -1, which matches no entry below.
    const int active = stored.isDouble() ? stored.toInt(-1) : -1;
    QList<QJsonObject> profiles;
    *activeIndex = -1;
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject profile = entries.at(i).toObject().value(QLatin1String("config")).toObject();
        if (profile.isEmpty()) continue; // an empty entry still counts for "active"
        // For entries A, empty, B and a stored index of 2, B is second among the kept profiles, so
        // `activeIndex` becomes 1. An index that points at an empty entry or past the end leaves
        // -1.
        if (i == active) *activeIndex = profiles.size();
        profiles << profile;
    }
    return profiles;
}

QString backupWarningText()
{
    // clang-format off
    return t("The backup will contain your passwords and private keys for all servers added to ORVO VPN. Keep this information in a secure place.",
             "Резервная копия будет содержать ваши пароли и закрытые ключи для всех серверов, добавленных в ORVO VPN. Храните эту информацию в надежном месте.");
    // clang-format on
}

QString backupRefusalText(BackupCheck check)
{
    switch (check) {
    case BackupCheck::UnknownVersion:
        return t("This backup was made by another version and cannot be restored",
                 "Эта резервная копия создана другой версией и не может быть восстановлена");
    case BackupCheck::NoServers:
        return t("The backup holds no servers; nothing was changed",
                 "В резервной копии нет серверов; ничего не изменено");
    // NotBackup has no text here because restoreFile tries such a file as a single profile before
    // it asks for a refusal.
    default:
        return {};
    }
}
