// Restoring a backup: the backup's servers replace the listed ones and its
// settings are written back. Nothing is deleted before every new server file is
// written and the list saved; a refused or failed restore changes nothing. A
// backup brings at most ServerStaging::kMaxServers servers, and each setting
// is stored only when the rule of the page that owns it takes the value.
#pragma once

#include "gui/profiles/backup-document.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QSettings;
class ServerStore;

class BackupRestore
{
public:
    // Turns the per-user autostart entry on or off (the window's shell owns it).
    using AutostartSwitch = std::function<void(bool on)>;
    // The value to store for a backed-up setting, or nothing when it is refused.
    using SettingCheck = std::function<std::optional<QVariant>(const QString& key, const QJsonValue& value)>;

    // Larger files are refused before a byte of them is read.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    enum class Outcome
    {
        Restored,
        TunnelUp,          // not while connected: nothing read, nothing changed
        NeedsConfirmation, // no backup but one importable profile: ask, then applySingleProfile
        Refused,           // a backup of an unknown version or without servers
        ImportFailed,      // neither a backup nor an importable file
        WriteFailed,
    };

    struct Result
    {
        Outcome outcome = Outcome::Restored;
        QString error;       // English, for the log (an importer's text for ImportFailed)
        QString path;        // WriteFailed: where the restore could not write, for the toast
        QString message;     // Refused: the toast text
        QJsonObject profile; // NeedsConfirmation: the profile the question is about
        QStringList notices; // Restored: what was left out, as toast texts
    };

    // `store` and `settings` belong to the window; `autostart` may be empty.
    // Without `check` no setting is restored (every one counts as refused).
    BackupRestore(ServerStore* store, QSettings* settings, AutostartSwitch autostart,
                  SettingCheck check = {});

    // The page's restore of a picked file, after its first question.
    Result restoreFile(const QString& path, bool tunnelUp);

    // Restores a backup document (also the window's invokable API). False with
    // `error` when the document is refused or a file cannot be written.
    bool restoreBackup(const QJsonObject& document, QString* error);

    // What the last restore left out: the refused settings' keys in backup
    // order, the servers beyond the limit, and both as toast texts.
    QStringList refusedSettings() const { return refused_; }
    int serversLeftOut() const { return leftOut_; }
    QStringList notices() const;

    // After the user confirmed: `profile` becomes the default server file and
    // the current server, without joining the list.
    bool applySingleProfile(const QJsonObject& profile, QString* error);

private:
    // Lists the new files, writes the settings and deletes the old files, last.
    void commitRestore(const QStringList& written, const QString& current, const QJsonObject& values);
    void writeSettings(const QJsonObject& values);

    ServerStore* store_;
    QSettings* settings_;
    AutostartSwitch autostart_;
    SettingCheck check_;
    QStringList refused_;
    int leftOut_ = 0;
};

// The notice naming the refused settings; the refusal of a file over 64 MiB.
QString refusedSettingsText(const QStringList& keys);
QString backupTooLargeText();
