// Split tunnelling by site as the settings store keeps it: the switch, the
// mode (2 only the listed sites use the VPN, 1 they bypass it) and one list
// per mode. Mode 1 once kept its list under the older "splitSites"; it is read
// while "splitSitesDirect" was never written and goes with the first write in
// mode 1. Reading never writes.
#pragma once

#include "gui/settings/list-file.h"
#include "gui/settings/site-list-rules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class SiteSplitStore
{
public:
    struct View
    {
        bool enabled = false;
        int mode = 1; // as stored: 0 or 3 select neither segment
        bool viaVpnSelected = false;
        bool directSelected = false;
        QString description;
        QStringList sites;
    };
    static View view();

    static bool enabled();
    static void setEnabled(bool on);
    static int mode();
    // The segment cells: 0 "Via VPN" stores mode 2, any other mode 1.
    static void setModeFromSegment(int index);

    // The list of the stored mode (the merge reads the same one).
    static QStringList sites();
    // Stores `sites` as the list of the stored mode; in mode 1 the older list goes.
    static void writeSites(const QStringList& sites);

    static SiteListRules::Added addSite(const QString& typed);
    static void removeSite(const QString& site);
    static void clearSites();
    // The sites menu's imports and the bridge's import text; stored unless
    // the outcome says otherwise.
    static SiteListRules::Import importFile(const QString& path, bool replace);
    static SiteListRules::Import importText(const QByteArray& json, bool replace);
    static bool exportFile(const QString& path, QString* error);

    static FileDialogSpec openDialog();
    static FileDialogSpec saveDialog(const QString& documentsDir);

    static QString description(int mode);
    static QString title();
    static QString viaVpnText();
    static QString directText();
    static QString placeholder();

private:
    static SiteListRules::Import storeImport(const QJsonArray& entries, bool replace);
};
