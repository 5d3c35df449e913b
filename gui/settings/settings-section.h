// Routing and preferences as one part of the window: it builds the pages of
// gui/settings/pages and keeps them, wires what they ask for (other pages, the
// split status line, the news badge, the reset and the restart) and owns the
// news feed. It reaches the frame through its context and everything else
// through its ports, never through the window.
#pragma once

#include "gui/base/settings-keys.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/settings-ports.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/section-context.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class AboutPage;
class AppSplitPage;
class ApplicationPage;
class ConnectionHubPage;
class DnsExceptionsPage;
class DnsPage;
class GeoRoutingPage;
class KillSwitchPage;
class LanguagePage;
class NewsItemPage;
class NewsPage;
class QLabel;
class QLineEdit;
class QWidget;
class SettingsMenuPage;
class SiteSplitPage;
class ThemePage;

class SettingsSection : public QObject
{
    Q_OBJECT
public:
    using Ports = SettingsPorts;

    SettingsSection(const SectionContext& context, Ports ports, QObject* parent);

    // The section's pages by id, with their hooks.
    QList<PageEntry> pages();

    // The pages' builders; the page stack owns what they return.
    QWidget* buildSettingsMenu();
    QWidget* buildConnectionPage();
    QWidget* buildDnsPage();
    QWidget* buildSplitPage();
    QWidget* buildKillSwitchPage();
    QWidget* buildAppPage();
    QWidget* buildAboutPage();
    QWidget* buildLanguagePage();
    QWidget* buildAppSplitPage();
    QWidget* buildKsExceptionsPage();
    QWidget* buildNewsPage();
    QWidget* buildNewsItemPage();
    QWidget* buildThemePage();
    QWidget* buildGeoPage();

    // Run when their pages are shown.
    void showConnectionPage();
    void refreshKillSwitchPage();
    // As a click on the page's switch: its handler decides, refuses or reverts.
    void toggleKillSwitch();
    void refreshKsExceptionsPage();
    void refreshNewsPage();
    void fillNewsItemPage();
    void refreshGeoPage();

    // The split pages' openers (connection hub, split sheet): show the page,
    // lock it while a tunnel is up, refresh it.
    void openSplitSitesPage();
    void openAppSplitPage();
    void refreshSplitSitesPage();
    void refreshAppSplitPage();
    bool splitLocked(const QList<QPointer<QWidget>>& controls);

    // The home page's split pill, made here and placed by the home page: its
    // click opens the split sheet, its line follows updateSplitStatus.
    QWidget* makeSplitPill();
    void showSplitDrawer();
    void updateSplitStatus();
    // The stored application split, read into the connection's state.
    void readAppSplitSettings();
    OrvoSettings::AppSplitSettings* appSplitState() const;

    // The application page's Logging row status (the logging page rewrites it).
    void showLoggingStatus(const QString& text);

    // News: the feed read at start, the badge on the menu and the unread dot.
    void loadNews();
    bool hasUnreadNews() const;
    void updateNewsBadge();
    void showNewsUnreadDot();
    void showNewsBadge();

    void resetAllSettings();
    void onAboutCheckForUpdates();
    void onBuildTagClicked();
    void onConfigWebsiteClicked();

    // What the pages reach; tests replace entries (dialogs, restart). Pages
    // keep a reference to it.
    PreferencePorts preferencePorts;
    std::shared_ptr<NewsFeed> newsFeed = std::make_shared<NewsFeed>();
    int selectedNewsIndex = -1;

    QPointer<QLabel> splitStatusLabel;
    QPointer<QLabel> newsBadgeLabel;
    // The Logging row's status on the application page; null until that page exists.
    QPointer<QLabel> loggingStatusLabel;
    QPointer<QWidget> newsUnreadDot;
    QPointer<QLineEdit> ksExceptionField;
    QPointer<QWidget> ksExceptionAddButton;
    QPointer<QLineEdit> appSplitField;
    QPointer<QWidget> appSplitAddButton;
    QPointer<QLineEdit> siteSplitField;
    QPointer<QWidget> siteSplitAddButton;
    QPointer<SettingsMenuPage> settingsMenuPage;
    QPointer<ConnectionHubPage> connectionHubPage;
    QPointer<DnsPage> dnsPage;
    QPointer<SiteSplitPage> siteSplitPage;
    QPointer<KillSwitchPage> killSwitchPage;
    QPointer<ApplicationPage> applicationPage;
    QPointer<AboutPage> aboutPage;
    QPointer<LanguagePage> languagePage;
    QPointer<AppSplitPage> appSplitPage;
    QPointer<DnsExceptionsPage> dnsExceptionsPage;
    QPointer<NewsPage> newsPage;
    QPointer<NewsItemPage> newsItemPage;
    QPointer<ThemePage> themePage;
    QPointer<GeoRoutingPage> geoRoutingPage;

private:
    SectionContext context;
    Ports ports;
};
