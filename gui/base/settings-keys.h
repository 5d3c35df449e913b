// The interface keeps its preferences in Qt's default settings store for
// organisation "ORVO" and application "orvo-gui". There is no settings object of
// our own: readers open a fresh QSettings, read one key and let it go. This file
// is the one table of the keys, their types and the defaults readers use.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace OrvoSettings {

inline constexpr char kOrganizationName[] = "ORVO";
inline constexpr char kApplicationName[] = "orvo-gui";

// Manifest address the update check reads when `updateUrl` is absent.
inline constexpr char kPrimaryUpdateEndpoint[] = "https://update.orvo.example/update.json";

enum class KeyType
{
    Bool,
    Int,
    Text,
    TextList,
    DateTime,
    Group
};

// One key of the store. A family of per-item keys ("lastConnected/<path>") is
// listed by its prefix ending in '/'. `computed` marks a default that depends on
// other keys (read it through `readSetting`).
struct KeyInfo
{
    QString key;
    KeyType type;
    QVariant fallback;
    bool computed = false;
};

const QList<KeyInfo>& keyTable();

// The table entry of `key`, or nullptr for a key the table does not know.
const KeyInfo* findKey(const QString& key);

// The keys a backup carries, in the order it writes them.
QStringList backupKeys();

// `key` from the default store, converted to its type, or its default when absent.
QVariant readSetting(const QString& key);

// Defaults that depend on other keys.
bool simpleModeOn();
bool splitAppsEnabled();
int splitAppsMode();
QStringList geoCategories();

// The application split as the window starts with it: "splitAppsEnabled" and
// "splitAppsMode" with defaults from the legacy "splitMode" (which is never
// written); any mode but 2 reads as 1.
struct AppSplitSettings
{
    bool enabled = false;
    int mode = 1;
    QStringList apps;
};
AppSplitSettings appSplitSettings();

} // namespace OrvoSettings
