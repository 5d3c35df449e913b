/*
 * Replaces the listed servers and the backed-up settings with those of a backup, or offers a
 * single profile for import when the file is no backup. restoreFile reads and classifies the file,
 * then passes a valid document to restoreBackup, which stages all profiles before commitRestore
 * switches the list, the current server and the settings and deletes old files. Both entry points
 * check the document, since restoreBackup can also be called directly. `refused_` and `leftOut_`
 * describe the latest restoreBackup run, and notices() turns them into texts. A single profile
 * waits for applySingleProfile, which the caller invokes after confirmation.
 */
#include "gui/profiles/backup-restore.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-seal.h"
#include "gui/profiles/server-staging.h"
#include "gui/profiles/server-store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>

namespace {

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

// At most kMaxFileBytes of the file; false when it holds more (a device or
// pipe that never ends included) or cannot be opened.
bool readBounded(const QString& path, QByteArray* bytes, bool* tooLarge)
{
    QFile file(path);
    *tooLarge = false;
    // Also false, but with `tooLarge` unset: that flag is how restoreFile tells an unopenable file
    // from an oversized one.
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A sequential device has no meaningful size, so it is judged by the bounded read below
    // instead.
    if (!file.isSequential() && file.size() > BackupRestore::kMaxFileBytes) {
        *tooLarge = true;
        return false;
    }
    *bytes = file.read(BackupRestore::kMaxFileBytes + 1);
    *tooLarge = bytes->size() > BackupRestore::kMaxFileBytes;
    // The read asked for one byte beyond the limit: 67108864 bytes pass, while 67108865 prove that
    // the file is too large.
    if (*tooLarge) bytes->clear();
    return !*tooLarge;
}

} // namespace

QString refusedSettingsText(const QStringList& keys)
{
    return t("These settings were not restored, their values are not valid: %1",
             "Эти настройки не восстановлены, их значения недопустимы: %1")
        .arg(keys.join(QStringLiteral(", ")));
}

QString backupTooLargeText()
{
    // The size is spelled out in both texts, so they have to change together with kMaxFileBytes.
    return t("The file is larger than 64 MiB and was not read; nothing was changed",
             "Файл больше 64 МиБ и не был прочитан; ничего не изменено");
}

BackupRestore::BackupRestore(ServerStore* store, QSettings* settings, AutostartSwitch autostart,
                             SettingCheck check)
    : store_(store), settings_(settings), autostart_(std::move(autostart)), check_(std::move(check))
{
}

QStringList BackupRestore::notices() const
{
    QStringList texts;
    if (leftOut_ > 0) texts << ServerStaging::limitText();
    if (!refused_.isEmpty()) texts << refusedSettingsText(refused_);
    return texts;
}

BackupRestore::Result BackupRestore::restoreFile(const QString& path, bool tunnelUp)
{
    Result result;
    // Tested before the file is touched, so a refusal while connected reads nothing.
    if (tunnelUp) {
        result.outcome = Outcome::TunnelUp;
        return result;
    }
    QByteArray bytes;
    bool tooLarge = false;
    const bool read = readBounded(path, &bytes, &tooLarge);
    if (tooLarge) {
        result.outcome = Outcome::Refused;
        result.error = QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes);
        result.message = backupTooLargeText();
        return result;
    }
    // Bytes that are not a JSON object, or none at all, give an empty document, which is then
    // classed as NotBackup.
    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    const BackupCheck check = checkBackupDocument(document);
    if (check == BackupCheck::NotBackup) {
        // Content that was read is unsealed and parsed from memory; when the file could not be
        // opened, parseConfig gets the path itself. Success only fills `result.profile` for the
        // question to the user.
        const bool ok = read ? parseConfigContent(QString::fromUtf8(unsealServerBytes(bytes)), result.profile,
                                                  result.error)
                             : parseConfig(path, result.profile, result.error, InputOrigin::UserTyped);
        result.outcome = ok ? Outcome::NeedsConfirmation : Outcome::ImportFailed;
        return result;
    }
    if (check != BackupCheck::Valid) {
        result.outcome = Outcome::Refused;
        result.error = checkError(check);
        result.message = backupRefusalText(check);
        return result;
    }
    // Success leaves `outcome` at its default, Restored.
    if (restoreBackup(document, &result.error)) {
        result.notices = notices();
        return result;
    }
    // The document has passed its check by now, so a failure from restoreBackup is reported as a
    // write failure.
    result.outcome = Outcome::WriteFailed;
    result.path = ServerStore::serversDir();
    return result;
}

bool BackupRestore::restoreBackup(const QJsonObject& document, QString* error)
{
    // Reset before the check, so a refused document does not leave the previous run's notices
    // behind.
    refused_.clear();
    leftOut_ = 0;
    const BackupCheck check = checkBackupDocument(document);
    if (check != BackupCheck::Valid) {
        *error = checkError(check);
        return false;
    }
    int activeIndex = -1;
    const QList<QJsonObject> profiles = backupProfiles(document, &activeIndex);
    // Staged files hold keys: whatever is not moved in goes with the staging folder.
    ServerStaging staging;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (staging.isFull()) {
            // Counts the current profile and all after it: full at i = 3 of 5 leaves out 2.
            leftOut_ = int(profiles.size() - i);
            break;
        }
        if (!staging.add(profiles.at(i), error)) return false;
    }
    const QStringList written = staging.commit(error);
    if (written.isEmpty()) return false;
    // The current server may be unknown (-1) or cut off by the limit, such as index 4 with 3 files
    // written; the first server then takes its place.
    const QString current = written.at(activeIndex >= 0 && activeIndex < written.size() ? activeIndex : 0);
    commitRestore(written, current, document.value(QLatin1String("settings")).toObject());
    // Reached only after commitRestore has listed the new files; the failing paths above return
    // without it.
    staging.settle();
    return true;
}

void BackupRestore::commitRestore(const QStringList& written, const QString& current,
                                  const QJsonObject& values)
{
    // Taken before saveServerList replaces the list, or the old files could no longer be found for
    // removal.
    const QStringList oldFiles = store_->serverFiles();
    ServerCatalog::Batch batch(store_->catalog());
    store_->saveServerList(written);
    store_->catalog()->setCurrent(current);
    writeSettings(values);
    settings_->sync(); // the new list is on disk before any old file goes
    // The switch follows the setting only when the backup carried it and it was accepted; an empty
    // `autostart_` must not be called.
    const bool autoLaunch = values.contains(QLatin1String("autoLaunch")) && !refused_.contains("autoLaunch");
    if (autoLaunch && autostart_) autostart_(settings_->value(QStringLiteral("autoLaunch")).toBool());
    const QSet<QString> restored(written.begin(), written.end()); // thousands each side
    for (const QString& path : oldFiles) {
        // A path that the restore has written again is in both lists and must survive.
        if (!restored.contains(path)) QFile::remove(path);
    }
}

// Members outside the backup keys are ignored; a backup key whose value its
// page would refuse is not written and is named to the user.
void BackupRestore::writeSettings(const QJsonObject& values)
{
    for (const QString& key : backupSettingsKeys()) {
        // An absent key keeps its present value and does not count as refused.
        if (!values.contains(key)) continue;
        const std::optional<QVariant> stored = check_ ? check_(key, values.value(key)) : std::nullopt;
        if (stored)
            settings_->setValue(key, *stored);
        else
            refused_ << key;
    }
}

bool BackupRestore::applySingleProfile(const QJsonObject& profile, QString* error)
{
    // Written first, so a failed write leaves the catalogue and the current server as they were.
    if (!ServerStore::writeProfileTo(store_->defaultPath(), profile, error)) return false;
    ServerCatalog::Batch batch(store_->catalog());
    store_->catalog()->profileWritten(store_->defaultPath());
    store_->catalog()->setCurrent(store_->defaultPath());
    return true;
}
