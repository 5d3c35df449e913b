#include "gui/settings/site-split-store.h"

#include "gui/base/text-translation.h"
#include "gui/connection/connection-settings.h"

#include <QSettings>

namespace {

const QString kEnabled = QStringLiteral("splitSitesEnabled");
const QString kMode = QStringLiteral("splitSitesMode");

} // namespace

SiteSplitStore::View SiteSplitStore::view()
{
    View v;
    v.enabled = enabled();
    v.mode = mode();
    v.viaVpnSelected = v.mode == 2;
    v.directSelected = v.mode == 1;
    v.description = description(v.mode);
    v.sites = sites();
    return v;
}

bool SiteSplitStore::enabled()
{
    return QSettings().value(kEnabled, false).toBool();
}

void SiteSplitStore::setEnabled(bool on)
{
    QSettings().setValue(kEnabled, on);
}

int SiteSplitStore::mode()
{
    return QSettings().value(kMode, 1).toInt();
}

void SiteSplitStore::setModeFromSegment(int index)
{
    QSettings().setValue(kMode, index == 0 ? 2 : 1);
}

QStringList SiteSplitStore::sites()
{
    return readSplitSites();
}

void SiteSplitStore::writeSites(const QStringList& sites)
{
    QSettings settings;
    const int current = settings.value(kMode, 1).toInt();
    settings.setValue(current == 2 ? QStringLiteral("splitSitesVpn") : QStringLiteral("splitSitesDirect"),
                      sites);
    if (current == 1) settings.remove(QStringLiteral("splitSites"));
}

SiteListRules::Added SiteSplitStore::addSite(const QString& typed)
{
    QStringList list = sites();
    const SiteListRules::Added added = SiteListRules::add(&list, typed);
    if (added == SiteListRules::Added::Appended || added == SiteListRules::Added::AlreadyListed)
        writeSites(list);
    return added;
}

void SiteSplitStore::removeSite(const QString& site)
{
    writeSites(SiteListRules::removed(sites(), site));
}

void SiteSplitStore::clearSites()
{
    writeSites({});
}

SiteListRules::Import SiteSplitStore::storeImport(const QJsonArray& entries, bool replace)
{
    SiteListRules::Import result = SiteListRules::merge(sites(), entries, replace);
    if (result.outcome == SiteListRules::Import::Outcome::Stored) writeSites(result.list);
    return result;
}

SiteListRules::Import SiteSplitStore::importFile(const QString& path, bool replace)
{
    QJsonArray entries;
    if (ListFile::read(path, &entries) != ListFile::Read::Ok) return {};
    return storeImport(entries, replace);
}

SiteListRules::Import SiteSplitStore::importText(const QByteArray& json, bool replace)
{
    QJsonArray entries;
    if (!ListFile::decode(json, &entries)) return {};
    return storeImport(entries, replace);
}

bool SiteSplitStore::exportFile(const QString& path, QString* error)
{
    return ListFile::write(path, sites(), error);
}

FileDialogSpec SiteSplitStore::openDialog()
{
    return {t("Open sites file", "Открыть файл сайтов"), QString(),
            t("Sites files (*.json)", "Файлы сайтов (*.json)")};
}

FileDialogSpec SiteSplitStore::saveDialog(const QString& documentsDir)
{
    return {t("Save sites", "Сохранить сайты"), documentsDir + QStringLiteral("/orvo_sites.json"),
            t("Sites files (*.json)", "Файлы сайтов (*.json)")};
}

QString SiteSplitStore::description(int mode)
{
    if (mode == 2)
        return t("Only the sites listed here will be accessed through the VPN. KillSwitch is relaxed while "
                 "connected.",
                 "Только сайты из этого списка будут открываться через VPN. Пока подключение активно, "
                 "KillSwitch ослаблен.");
    return t("Addresses from the list should not be accessed via VPN",
             "Адреса из списка не должны открываться через VPN");
}

QString SiteSplitStore::title()
{
    return t("Site-based split tunneling", "Раздельное туннелирование по сайтам");
}

QString SiteSplitStore::viaVpnText()
{
    return t("Via VPN", "Через VPN");
}

QString SiteSplitStore::directText()
{
    return t("Directly", "Напрямую");
}

QString SiteSplitStore::placeholder()
{
    return t("website or IP", "сайт или IP");
}
