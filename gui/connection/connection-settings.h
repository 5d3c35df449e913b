// The routing, DNS, kill-switch, split and proxy preferences that reach the
// service only through the profile merge. Read from the settings store at
// each connect, so a changed preference takes effect on the next connection.
#pragma once

#include "gui/base/settings-keys.h"

#include <QString>
#include <QStringList>

struct ConnectionSettings
{
    OrvoSettings::AppSplitSettings appSplit; // the window's members, not the store
    QStringList splitSites;
    bool splitSitesEnabled = false;
    int splitSitesMode = 1;
    bool geoRoutingEnabled = false;
    QStringList geoCategories; // as stored; may be empty
    bool killSwitchEnabled = true;
    QStringList killSwitchDnsExceptions;
    bool fragmentEnabled = false;
    bool proxyOnly = false;
    bool dnsOverrideEnabled = true;
    QString dnsPrimary;
    QString dnsSecondary;
};

// The store's values with their defaults, and `appSplit` as given.
ConnectionSettings readConnectionSettings(const OrvoSettings::AppSplitSettings& appSplit);

// The site list of the current site-split mode: mode 2 reads "splitSitesVpn",
// any other "splitSitesDirect"; when that key was never written and the mode
// is 1, the older "splitSites" list.
QStringList readSplitSites();

// Writes the window's application split back to the store.
void storeAppSplit(const OrvoSettings::AppSplitSettings& appSplit);
