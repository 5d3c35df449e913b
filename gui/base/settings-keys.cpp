/*
 * Describes the known settings in one table and reads them with typed defaults. readSetting first
 * hands four keys to readers of their own, whose defaults need more than a table row; for the rest
 * it finds the row with findKey and returns the fallback or the stored value converted to the
 * row's type. Settings are opened afresh on each read through a default QSettings, so the
 * application's names must be set beforehand. Nothing here writes a setting.
 */
#include "gui/base/settings-keys.h"

#include <QDateTime>
#include <QSettings>

namespace OrvoSettings {

namespace {

using T = KeyType;

// Some QSettings backends hand values back as text, so "true" or "4" has to be turned into the
// row's type; a Group value passes through unchanged.
QVariant converted(const QVariant& value, KeyType type)
{
    switch (type) {
    case T::Bool:
        return value.toBool();
    case T::Int:
        return value.toInt();
    case T::Text:
        return value.toString();
    case T::TextList:
        return value.toStringList();
    case T::DateTime:
        return value.toDateTime();
    case T::Group:
        break;
    }
    return value;
}

} // namespace

// A name ending in a slash stands for a family of keys. For simpleMode, splitAppsEnabled,
// splitAppsMode and geoCategories, readSetting never gets to the fallback given here.
const QList<KeyInfo>& keyTable()
{
    static const QList<KeyInfo> table = {
        {"autoConnect", T::Bool, false},
        {"autoLaunch", T::Bool, false},
        {"clusterVariant", T::Int, 4},
        {"dnsOverrideEnabled", T::Bool, true},
        {"dnsPrimary", T::Text, QString()},
        {"dnsSecondary", T::Text, QString()},
        {"failoverEnabled", T::Bool, false},
        {"fragmentEnabled", T::Bool, false},
        {"geoCategories", T::TextList, QStringList{"ru"}, true},
        {"geoRoutingEnabled", T::Bool, false},
        {"healthBaseline", T::Group, QVariant()},
        {"killSwitchDnsExceptions", T::TextList, QStringList()},
        {"killSwitchEnabled", T::Bool, true},
        {"lang", T::Text, QStringLiteral("en")},
        {"lastConfig", T::Text, QString()},
        {"lastConnected/", T::Int, QVariant()},
        {"logEnableDate", T::DateTime, QDateTime()},
        {"loggingEnabled", T::Bool, false},
        {"mgmtHostKey/", T::Text, QString()},
        {"newsRead", T::TextList, QStringList()},
        {"notifyState", T::Bool, true},
        {"proxyOnly", T::Bool, false},
        {"serverList", T::TextList, QStringList()},
        {"shareClients", T::TextList, QStringList()},
        {"shareClient/", T::Group, QVariant()},
        {"simpleMode", T::Bool, true, true},
        {"splitApps", T::TextList, QStringList()},
        {"splitAppsEnabled", T::Bool, false, true},
        {"splitAppsMode", T::Int, 1, true},
        {"splitMode", T::Int, 0},
        {"splitSites", T::TextList, QStringList()},
        {"splitSitesDirect", T::TextList, QStringList()},
        {"splitSitesVpn", T::TextList, QStringList()},
        {"splitSitesEnabled", T::Bool, false},
        {"splitSitesMode", T::Int, 1},
        {"startMinimized", T::Bool, false},
        {"strictKillSwitchEnabled", T::Bool, false},
        {"subscriptionAutoUpdate", T::Bool, false},
        {"theme", T::Text, QStringLiteral("dark")},
        {"updateCheck", T::Bool, false},
        {"updateUrl", T::Text, QString::fromLatin1(kPrimaryUpdateEndpoint)},
    };
    return table;
}

const KeyInfo* findKey(const QString& key)
{
    for (const KeyInfo& info : keyTable()) {
        // A family row matches by prefix and wants something after the slash: "mgmtHostKey/a"
        // finds its row, "mgmtHostKey/" alone finds none.
        const bool family = info.key.endsWith(QLatin1Char('/'));
        if (!family && info.key == key) return &info;
        if (family && key.startsWith(info.key) && key.size() > info.key.size()) return &info;
    }
    return nullptr;
}

QStringList backupKeys()
{
    // Kept by hand apart from keyTable, so a new row there is not in this list until its name is
    // added too.
    return {"theme",
            "autoConnect",
            "clusterVariant",
            "simpleMode",
            "loggingEnabled",
            "splitApps",
            "splitAppsEnabled",
            "splitAppsMode",
            "startMinimized",
            "dnsOverrideEnabled",
            "dnsPrimary",
            "dnsSecondary",
            "splitSitesEnabled",
            "splitSitesMode",
            "splitSitesVpn",
            "splitSitesDirect",
            "splitSites",
            "killSwitchEnabled",
            "strictKillSwitchEnabled",
            "killSwitchDnsExceptions",
            "updateCheck",
            "notifyState",
            "autoLaunch",
            "lang",
            "geoRoutingEnabled",
            "geoCategories"};
}

bool simpleModeOn()
{
    QSettings settings;
    if (settings.contains(QStringLiteral("simpleMode")))
        return settings.value(QStringLiteral("simpleMode")).toBool();
    // With nothing stored, an empty server list means simple mode and one entry turns it off, so
    // the answer can change as servers are added.
    return settings.value(QStringLiteral("serverList")).toStringList().isEmpty();
}

bool splitAppsEnabled()
{
    QSettings settings;
    const int legacy = settings.value(QStringLiteral("splitMode"), 0).toInt();
    // The legacy value serves only as the default: splitMode 2 alone gives true, but a stored
    // splitAppsEnabled of false wins over it.
    return settings.value(QStringLiteral("splitAppsEnabled"), legacy != 0).toBool();
}

int splitAppsMode()
{
    QSettings settings;
    const int legacy = settings.value(QStringLiteral("splitMode"), 0).toInt();
    // Only a legacy 2 carries over; 0 and 1 both give 1. A stored splitAppsMode is returned
    // without a range check.
    return settings.value(QStringLiteral("splitAppsMode"), legacy == 2 ? 2 : 1).toInt();
}

QStringList geoCategories()
{
    const QStringList stored = QSettings().value(QStringLiteral("geoCategories")).toStringList();
    // A stored empty list reads the same as a missing one, so callers get at least one category.
    return stored.isEmpty() ? QStringList{QStringLiteral("ru")} : stored;
}

AppSplitSettings appSplitSettings()
{
    AppSplitSettings split;
    split.enabled = splitAppsEnabled();
    // Narrows the mode to 1 or 2: a stored 7 becomes 1.
    split.mode = splitAppsMode() == 2 ? 2 : 1;
    split.apps = QSettings().value(QStringLiteral("splitApps")).toStringList();
    return split;
}

QVariant readSetting(const QString& key)
{
    // These four come before the table lookup, because findKey knows them too and the plain row
    // fallback would replace their computed defaults.
    if (key == QLatin1String("simpleMode")) return simpleModeOn();
    if (key == QLatin1String("splitAppsEnabled")) return splitAppsEnabled();
    if (key == QLatin1String("splitAppsMode")) return splitAppsMode();
    if (key == QLatin1String("geoCategories")) return geoCategories();
    const KeyInfo* info = findKey(key);
    QSettings settings;
    // A key without a row is returned as stored, unconverted, and is an invalid QVariant when
    // absent.
    if (!info) return settings.value(key);
    if (!settings.contains(key)) return info->fallback;
    return converted(settings.value(key), info->type);
}

} // namespace OrvoSettings
