// The routing and preference pages: built, kept and wired to each other and to
// the section's operations.
#include "gui/settings/settings-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/page-id.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/settings/connection-hub.h"
#include "gui/settings/pages/about-page.h"
#include "gui/settings/pages/app-split-page.h"
#include "gui/settings/pages/application-page.h"
#include "gui/settings/pages/connection-hub-page.h"
#include "gui/settings/pages/dns-exceptions-page.h"
#include "gui/settings/pages/dns-page.h"
#include "gui/settings/pages/geo-routing-page.h"
#include "gui/settings/pages/kill-switch-page.h"
#include "gui/settings/pages/language-page.h"
#include "gui/settings/pages/news-item-page.h"
#include "gui/settings/pages/news-page.h"
#include "gui/settings/pages/settings-menu-page.h"
#include "gui/settings/pages/site-split-page.h"
#include "gui/settings/pages/theme-page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using P = OrvoUi::PageId;

namespace {

// A page's wish to show another page: shown with push, so Back returns.
template <class Page> void followPageRequests(Page* page, QObject* receiver, const SectionContext& context)
{
    QObject::connect(page, &Page::pageRequested, receiver, [show = context.showPage](int index) {
        if (show) show(static_cast<P>(index), true);
    });
}

} // namespace

SettingsSection::SettingsSection(const SectionContext& context, Ports ports, QObject* parent)
    : QObject(parent), preferencePorts(ports.preferences), context(context), ports(std::move(ports))
{
}

QList<PageEntry> SettingsSection::pages()
{
    return {{P::SettingsMenu, [this] { return buildSettingsMenu(); }, [this] { updateNewsBadge(); }},
            {P::ConnectionHub, [this] { return buildConnectionPage(); }, [this] { showConnectionPage(); }},
            {P::Dns, [this] { return buildDnsPage(); }},
            {P::SiteSplit, [this] { return buildSplitPage(); }},
            {P::KillSwitch, [this] { return buildKillSwitchPage(); }, [this] { refreshKillSwitchPage(); }},
            {P::Application, [this] { return buildAppPage(); }},
            {P::About, [this] { return buildAboutPage(); }},
            {P::Language, [this] { return buildLanguagePage(); }},
            {P::AppSplit, [this] { return buildAppSplitPage(); }},
            {P::KillSwitchExceptions, [this] { return buildKsExceptionsPage(); },
             [this] { refreshKsExceptionsPage(); }},
            {P::News, [this] { return buildNewsPage(); }, [this] { refreshNewsPage(); }},
            {P::NewsItem, [this] { return buildNewsItemPage(); }, [this] { fillNewsItemPage(); }},
            {P::Theme, [this] { return buildThemePage(); }},
            {P::Geo, [this] { return buildGeoPage(); }, [this] { refreshGeoPage(); }}};
}

QWidget* SettingsSection::buildSettingsMenu()
{
    auto* page = new SettingsMenuPage(preferencePorts, uiLanguage);
    settingsMenuPage = page;
    newsBadgeLabel = page->newsBadgeLabel();
    followPageRequests(page, this, context);
    // The tunnel stays with the service; the next start finds it.
    connect(page, &SettingsMenuPage::closeRequested, this, [this] {
        if (ports.quit) ports.quit();
    });
    updateNewsBadge();
    return page;
}

QWidget* SettingsSection::buildConnectionPage()
{
    const int port =
        ConnectionHub::lastSocksPort(ports.currentProfile ? ports.currentProfile() : QJsonObject());
    auto* page = new ConnectionHubPage(preferencePorts, OrvoUi::simpleModeOn(), port);
    connectionHubPage = page;
    followPageRequests(page, this, context);
    connect(page, &ConnectionHubPage::splitPageRequested, this, [this](int index) {
        if (index == OrvoUi::pageIndex(P::SiteSplit))
            openSplitSitesPage();
        else
            openAppSplitPage();
    });
    return page;
}

void SettingsSection::showConnectionPage()
{
    if (connectionHubPage)
        connectionHubPage->showSocksPort(
            ConnectionHub::lastSocksPort(ports.currentProfile ? ports.currentProfile() : QJsonObject()));
}

QWidget* SettingsSection::buildDnsPage()
{
    dnsPage = new DnsPage(preferencePorts);
    return dnsPage;
}

QWidget* SettingsSection::buildSplitPage()
{
    auto* page = new SiteSplitPage(preferencePorts);
    siteSplitPage = page;
    siteSplitField = page->field();
    siteSplitAddButton = page->addButton();
    connect(page, &SiteSplitPage::splitStateChanged, this, &SettingsSection::updateSplitStatus);
    return page;
}

QWidget* SettingsSection::buildKillSwitchPage()
{
    auto* page = new KillSwitchPage(preferencePorts);
    killSwitchPage = page;
    followPageRequests(page, this, context);
    // The lock follows the tunnel at once, whichever page is shown.
    if (context.state)
        connect(context.state, &InterfaceState::tunnelConnectedChanged, page, &KillSwitchPage::refresh);
    return page;
}

QWidget* SettingsSection::buildAppPage()
{
    auto* page = new ApplicationPage(preferencePorts, uiLanguage);
    applicationPage = page;
    loggingStatusLabel = page->loggingStatusLabel();
    followPageRequests(page, this, context);
    connect(page, &ApplicationPage::resetRequested, this, &SettingsSection::resetAllSettings);
    return page;
}

QWidget* SettingsSection::buildAboutPage()
{
    aboutPage = new AboutPage(preferencePorts);
    connect(aboutPage, &AboutPage::updateCheckRequested, this, &SettingsSection::onAboutCheckForUpdates);
    return aboutPage;
}

QWidget* SettingsSection::buildLanguagePage()
{
    languagePage = new LanguagePage(preferencePorts, QCoreApplication::applicationDirPath(), uiLanguage);
    return languagePage;
}

QWidget* SettingsSection::buildAppSplitPage()
{
    auto* page = new AppSplitPage(preferencePorts, appSplitState());
    appSplitPage = page;
    appSplitField = page->searchField();
    appSplitAddButton = page->addButton();
    connect(page, &AppSplitPage::splitStateChanged, this, &SettingsSection::updateSplitStatus);
    return page;
}

QWidget* SettingsSection::buildKsExceptionsPage()
{
    auto* page = new DnsExceptionsPage(preferencePorts);
    dnsExceptionsPage = page;
    ksExceptionField = page->field();
    ksExceptionAddButton = page->addButton();
    return page;
}

QWidget* SettingsSection::buildNewsPage()
{
    auto* page = new NewsPage(preferencePorts, newsFeed);
    newsPage = page;
    connect(page, &NewsPage::badgeChanged, this, &SettingsSection::updateNewsBadge);
    connect(page, &NewsPage::itemOpened, this, [this](int index) {
        selectedNewsIndex = index;
        if (context.showPage) context.showPage(P::NewsItem, true);
    });
    return page;
}

QWidget* SettingsSection::buildNewsItemPage()
{
    newsItemPage = new NewsItemPage(preferencePorts);
    return newsItemPage;
}

QWidget* SettingsSection::buildThemePage()
{
    themePage = new ThemePage(preferencePorts);
    return themePage;
}

QWidget* SettingsSection::buildGeoPage()
{
    auto* page = new GeoRoutingPage(preferencePorts);
    geoRoutingPage = page;
    connect(page, &GeoRoutingPage::splitStateChanged, this, &SettingsSection::updateSplitStatus);
    return page;
}
