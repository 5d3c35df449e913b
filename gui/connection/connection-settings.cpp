#include "gui/connection/connection-settings.h"

#include <QSettings>

using OrvoSettings::readSetting;

QStringList readSplitSites()
{
    QSettings settings;
    const int mode = settings.value(QStringLiteral("splitSitesMode"), 1).toInt();
    const QString key = mode == 2 ? QStringLiteral("splitSitesVpn") : QStringLiteral("splitSitesDirect");
    if (settings.contains(key)) return settings.value(key).toStringList();
    if (mode == 1) return settings.value(QStringLiteral("splitSites")).toStringList();
    return {};
}

ConnectionSettings readConnectionSettings(const OrvoSettings::AppSplitSettings& appSplit)
{
    ConnectionSettings s;
    s.appSplit = appSplit;
    s.splitSites = readSplitSites();
    s.splitSitesEnabled = readSetting(QStringLiteral("splitSitesEnabled")).toBool();
    if (s.splitSitesEnabled) s.splitSitesMode = readSetting(QStringLiteral("splitSitesMode")).toInt();
    s.geoRoutingEnabled = readSetting(QStringLiteral("geoRoutingEnabled")).toBool();
    // The stored list itself: the merge decides what an empty one means.
    s.geoCategories = QSettings().value(QStringLiteral("geoCategories")).toStringList();
    s.killSwitchEnabled = readSetting(QStringLiteral("killSwitchEnabled")).toBool();
    s.killSwitchDnsExceptions = readSetting(QStringLiteral("killSwitchDnsExceptions")).toStringList();
    s.fragmentEnabled = readSetting(QStringLiteral("fragmentEnabled")).toBool();
    s.proxyOnly = readSetting(QStringLiteral("proxyOnly")).toBool();
    s.dnsOverrideEnabled = readSetting(QStringLiteral("dnsOverrideEnabled")).toBool();
    s.dnsPrimary = readSetting(QStringLiteral("dnsPrimary")).toString();
    s.dnsSecondary = readSetting(QStringLiteral("dnsSecondary")).toString();
    return s;
}

void storeAppSplit(const OrvoSettings::AppSplitSettings& appSplit)
{
    QSettings settings;
    settings.setValue(QStringLiteral("splitAppsEnabled"), appSplit.enabled);
    settings.setValue(QStringLiteral("splitAppsMode"), appSplit.mode);
    settings.setValue(QStringLiteral("splitApps"), appSplit.apps);
}
