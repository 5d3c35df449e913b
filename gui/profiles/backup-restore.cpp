#include "gui/profiles/backup-restore.h"

#include "gui/base/settings-keys.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace {

// A backed-up value as the settings store keeps it; values of an unexpected
// JSON type go in as they are, as the store's readers convert them anyway.
QVariant settingFromJson(const QString& key, const QJsonValue& value)
{
    const OrvoSettings::KeyInfo* info = OrvoSettings::findKey(key);
    const OrvoSettings::KeyType type = info ? info->type : OrvoSettings::KeyType::Text;
    if (type == OrvoSettings::KeyType::Int && value.isDouble()) return value.toInteger();
    if (type == OrvoSettings::KeyType::TextList && value.isArray()) {
        QStringList list;
        for (const QJsonValue& entry : value.toArray())
            list << entry.toVariant().toString();
        return list;
    }
    return value.toVariant();
}

QString checkError(BackupCheck check)
{
    switch (check) {
    case BackupCheck::NotBackup:
        return QStringLiteral("not a backup document");
    case BackupCheck::UnknownVersion:
        return QStringLiteral("unknown backup format version");
    case BackupCheck::NoServers:
        return QStringLiteral("the backup holds no servers");
    default:
        return {};
    }
}

void removeFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::remove(path);
}

} // namespace

BackupRestore::BackupRestore(ServerStore* store, QSettings* settings, AutostartSwitch autostart)
    : store_(store), settings_(settings), autostart_(std::move(autostart))
{
}

BackupRestore::Result BackupRestore::restoreFile(const QString& path, bool tunnelUp)
{
    Result result;
    if (tunnelUp) {
        result.outcome = Outcome::TunnelUp;
        return result;
    }
    QFile file(path);
    const QJsonObject document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    const BackupCheck check = checkBackupDocument(document);
    if (check == BackupCheck::NotBackup) {
        const bool ok = parseConfig(path, result.profile, result.error, InputOrigin::UserTyped);
        result.outcome = ok ? Outcome::NeedsConfirmation : Outcome::ImportFailed;
        return result;
    }
    if (check != BackupCheck::Valid) {
        result.outcome = Outcome::Refused;
        result.error = checkError(check);
        result.message = backupRefusalText(check);
        return result;
    }
    if (restoreBackup(document, &result.error)) return result;
    result.outcome = Outcome::WriteFailed;
    result.path = ServerStore::serversDir();
    return result;
}

bool BackupRestore::restoreBackup(const QJsonObject& document, QString* error)
{
    const BackupCheck check = checkBackupDocument(document);
    if (check != BackupCheck::Valid) {
        *error = checkError(check);
        return false;
    }
    int activeIndex = -1;
    const QList<QJsonObject> profiles = backupProfiles(document, &activeIndex);
    QStringList written;
    for (const QJsonObject& profile : profiles) {
        const QString path = store_->writeServerFile(profile, error);
        if (path.isEmpty()) {
            removeFiles(written); // never left behind unlisted: they hold keys
            return false;
        }
        written << path;
    }
    const QString current = written.at(activeIndex >= 0 ? activeIndex : 0);
    commitRestore(written, current, document.value(QLatin1String("settings")).toObject());
    return true;
}

void BackupRestore::commitRestore(const QStringList& written, const QString& current,
                                  const QJsonObject& values)
{
    const QStringList oldFiles = store_->serverFiles();
    ServerCatalog::Batch batch(store_->catalog());
    store_->saveServerList(written);
    store_->catalog()->setCurrent(current);
    writeSettings(values);
    if (values.contains(QLatin1String("autoLaunch")) && autostart_)
        autostart_(settings_->value(QStringLiteral("autoLaunch")).toBool());
    for (const QString& path : oldFiles) {
        if (!written.contains(path)) QFile::remove(path);
    }
}

void BackupRestore::writeSettings(const QJsonObject& values)
{
    const QStringList keys = backupSettingsKeys();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (keys.contains(it.key())) settings_->setValue(it.key(), settingFromJson(it.key(), it.value()));
    }
}

bool BackupRestore::applySingleProfile(const QJsonObject& profile, QString* error)
{
    if (!ServerStore::writeProfileTo(store_->defaultPath(), profile, error)) return false;
    ServerCatalog::Batch batch(store_->catalog());
    store_->catalog()->profileWritten(store_->defaultPath());
    store_->catalog()->setCurrent(store_->defaultPath());
    return true;
}
