// The check a backed-up setting passes before a restore writes it: the rule of
// the page that owns the key (the kill switch's DNS exceptions, the geo
// categories, the language and theme lists, the site and application lists,
// the switches and modes), so a backup cannot store what the pages would never
// store. The stored form is what the page itself would write.
#pragma once

#include "gui/profiles/backup-restore.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

class RestoredSettingRules
{
public:
    // The home page's skins.
    static constexpr int kMinClusterVariant = 0;
    static constexpr int kMaxClusterVariant = 9;

    // The value to store under `key`, or nothing when the page refuses it or
    // `key` is not a backup key. `appDir` holds the translation files.
    static std::optional<QVariant> check(const QString& key, const QJsonValue& value, const QString& appDir);
    // check() with the program's own folder, as a restore takes it.
    static BackupRestore::SettingCheck forRestore();
};
