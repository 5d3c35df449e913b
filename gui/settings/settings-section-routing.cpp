// The routing side of the section: the kill switch, the split pages, the home
// page's split pill with its sheet and status line.
#include "gui/settings/settings-section.h"

#include "gui/base/page-id.h"
#include "gui/settings/pages/app-split-page.h"
#include "gui/settings/pages/dns-exceptions-page.h"
#include "gui/settings/pages/geo-routing-page.h"
#include "gui/settings/pages/kill-switch-page.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/site-split-page.h"
#include "gui/settings/pages/split-sheet.h"
#include "gui/settings/pages/split-status-pill.h"
#include "gui/widgets/toggle.h"

#include <QLabel>

using P = OrvoUi::PageId;

void SettingsSection::toggleKillSwitch()
{
    // The switch's page owns the toggle and what it does, shown or not.
    if (context.ensurePage) context.ensurePage(P::KillSwitch);
    Toggle* toggle = killSwitchPage ? killSwitchPage->killSwitchToggle() : nullptr;
    if (toggle && toggle->isEnabled()) toggle->setChecked(!toggle->isChecked());
}

void SettingsSection::refreshKillSwitchPage()
{
    if (killSwitchPage) killSwitchPage->refresh();
}

void SettingsSection::refreshKsExceptionsPage()
{
    if (dnsExceptionsPage) dnsExceptionsPage->refresh();
}

void SettingsSection::refreshGeoPage()
{
    if (geoRoutingPage) geoRoutingPage->refresh();
}

void SettingsSection::refreshSplitSitesPage()
{
    if (siteSplitPage) siteSplitPage->refresh();
}

void SettingsSection::refreshAppSplitPage()
{
    if (appSplitPage) appSplitPage->refresh();
}

void SettingsSection::openSplitSitesPage()
{
    if (context.showPage) context.showPage(P::SiteSplit, true);
    if (siteSplitPage) splitLocked(siteSplitPage->lockList());
    refreshSplitSitesPage();
}

void SettingsSection::openAppSplitPage()
{
    if (context.showPage) context.showPage(P::AppSplit, true);
    if (appSplitPage) splitLocked(appSplitPage->lockList());
    refreshAppSplitPage();
}

bool SettingsSection::splitLocked(const QList<QPointer<QWidget>>& controls)
{
    return PageParts::splitLocked(preferencePorts, controls);
}

QWidget* SettingsSection::makeSplitPill()
{
    auto* pill = new SplitStatusPill;
    pill->onClick = [this] { showSplitDrawer(); };
    splitStatusLabel = pill->statusLabel();
    // Home can be built after the first frame, long after the status was shown.
    updateSplitStatus();
    return pill;
}

void SettingsSection::showSplitDrawer()
{
    SplitSheet::open(
        preferencePorts, appSplitState()->enabled, [this] { openSplitSitesPage(); },
        [this] { openAppSplitPage(); });
}

void SettingsSection::updateSplitStatus()
{
    showSplitStatus(splitStatusLabel, appSplitState()->enabled);
}

void SettingsSection::readAppSplitSettings()
{
    *appSplitState() = OrvoSettings::appSplitSettings();
}

OrvoSettings::AppSplitSettings* SettingsSection::appSplitState() const
{
    return ports.appSplitState();
}
