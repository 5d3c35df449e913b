// The routing and preferences part of the main window: builds the pages of
// gui/settings/pages, registers them with their refresh hooks, and wires what
// they ask for (pages, the split status line, the news badge, the reset and
// the restart). Built into orvo-gui (gui/app).
#include "gui/app/mainwindow.h"
#include "gui/connection/connection-controller.h"

#include "gui/base/page-id.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/server-store.h"
#include "gui/settings/about-texts.h"
#include "gui/settings/application-prefs.h"
#include "gui/settings/connection-hub.h"
#include "gui/settings/pages/about-page.h"
#include "gui/settings/pages/app-split-page.h"
#include "gui/settings/pages/application-page.h"
#include "gui/settings/pages/connection-hub-page.h"
#include "gui/settings/pages/dns-exceptions-page.h"
#include "gui/settings/pages/dns-page.h"
#include "gui/settings/pages/file-dialogs.h"
#include "gui/settings/pages/geo-routing-page.h"
#include "gui/settings/pages/kill-switch-page.h"
#include "gui/settings/pages/language-page.h"
#include "gui/settings/pages/news-item-page.h"
#include "gui/settings/pages/news-page.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/settings-menu-page.h"
#include "gui/settings/pages/site-split-page.h"
#include "gui/settings/pages/split-sheet.h"
#include "gui/settings/pages/split-status-pill.h"
#include "gui/settings/pages/theme-page.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/single-instance.h"
#include "gui/shell/system-service-control.h"
#include "gui/widgets/toggle.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

using P = OrvoUi::PageId;

namespace {

// A page's wish to show another page: shown with push, so Back returns.
template <class Page> void followPageRequests(MainWindow* window, Page* page)
{
    // Page is a template parameter because &Page::pageRequested must name the signal of the
    // concrete class. The window is also the context object, so the connection ends with it and
    // the lambda cannot run on a destroyed window.
    QObject::connect(page, &Page::pageRequested, window,
                     [window](int index) { window->showPage(index, true); });
}

} // namespace

// Pairs each page id with its builder and, for some pages, a hook that renews the content. Entries
// without a hook, such as Dns, leave the last field at its default. The lambdas capture this, so
// the list may not be used after the window is gone.
QList<PageEntry> MainWindow::preferencesPages()
{
    return {{P::SettingsMenu, [this] { return buildSettingsMenu(); }, [this] { return updateNewsBadge(); }},
            {P::ConnectionHub, [this] { return buildConnectionPage(); }, [this] { return showConnectionPage(); }},
            {P::Dns, [this] { return buildDnsPage(); }},
            {P::SiteSplit, [this] { return buildSplitPage(); }},
            {P::KillSwitch, [this] { return buildKillSwitchPage(); }, [this] { return refreshKillSwitchPage(); }},
            {P::Application, [this] { return buildAppPage(); }},
            {P::About, [this] { return buildAboutPage(); }},
            {P::Language, [this] { return buildLanguagePage(); }},
            {P::AppSplit, [this] { return buildAppSplitPage(); }},
            {P::KillSwitchExceptions, [this] { return buildKsExceptionsPage(); }, [this] { return refreshKsExceptionsPage(); }},
            {P::News, [this] { return buildNewsPage(); }, [this] { return refreshNewsPage(); }},
            {P::NewsItem, [this] { return buildNewsItemPage(); }, [this] { return fillNewsItemPage(); }},
            {P::Theme, [this] { return buildThemePage(); }},
            {P::Geo, [this] { return buildGeoPage(); }, [this] { return refreshGeoPage(); }}};
}

// Collects what the pages need from the window. The host and sheets fields are assigned once, so
// toolkit and sheets must be set up first, while the lambdas reach into the window at each call.
// Each page builder below passes preferencePorts on, so that member has to be filled before the
// first page is built.
PreferencePorts MainWindow::makePreferencePorts()
{
    PreferencePorts ports;
    ports.host = toolkit;
    ports.sheets = sheets;
    // A function and not a stored flag, so a page that asks later gets the tunnel's state at that
    // time.
    ports.tunnelUp = [this] { return state->tunnelConnected(); };
    ports.toast = [this](const QString& text, int ms, bool error, bool accent) {
        showToast(text, ms, error, accent);
    };
    ports.bootLog = [](const QString& line) { bootLog(line); };
    ports.openFile = [this](const FileDialogSpec& spec) { return FileDialogs::openFile(this, spec); };
    ports.openExecutables = [this](const FileDialogSpec& spec) {
        return FileDialogs::openExecutables(this, spec);
    };
    ports.saveFile = [this](const FileDialogSpec& spec) { return FileDialogs::saveFile(this, spec); };
    ports.documentsDir = [] { return FileDialogs::documentsDir(); };
    ports.elevated = [this] { return isRunningAsAdmin(); };
    ports.restart = [this](const QStringList& arguments, int delay) { restartInterface(arguments, delay); };
    ports.setAutostart = [this](bool on) { setAutostart(on); };
    return ports;
}

// ---- pages ---------------------------------------------------------------------

QWidget* MainWindow::buildSettingsMenu()
{
    auto* page = new SettingsMenuPage(preferencePorts, uiLanguage);
    settingsMenuPage = page;
    // Kept for updateNewsBadge, which does nothing while this pointer is null. The call at the end
    // of this method must therefore come after this line, or the new label would stay unfilled.
    newsBadgeLabel = page->newsBadgeLabel();
    followPageRequests(this, page);
    // The tunnel stays with the service; the next start finds it.
    connect(page, &SettingsMenuPage::closeRequested, this, [this] {
        // close() delivers the close event before it returns, so a handler can see this flag only
        // if it is set first.
        quitting = true;
        close();
    });
    updateNewsBadge();
    return page;
}

QWidget* MainWindow::buildConnectionPage()
{
    // Only the starting value: showConnectionPage, the page's refresh hook, reads the port again
    // from the file at the catalog's current path, so a change of file or path reaches a page that
    // is already built.
    const int port = ConnectionHub::lastSocksPort(configFromFile(catalog->currentPath()));
    auto* page = new ConnectionHubPage(preferencePorts, OrvoUi::simpleModeOn(), port);
    connectionHubPage = page;
    followPageRequests(this, page);
    // Kept apart from pageRequested because the split openers also run the lock check and a
    // refresh, which a plain showPage here would leave out. Any index other than SiteSplit's opens
    // the application split page, so a third target would need its own branch.
    connect(page, &ConnectionHubPage::splitPageRequested, this, [this](int index) {
        if (index == OrvoUi::pageIndex(P::SiteSplit))
            openSplitSitesPage();
        else
            openAppSplitPage();
    });
    return page;
}

void MainWindow::showConnectionPage()
{
    if (connectionHubPage)
        connectionHubPage->showSocksPort(
            ConnectionHub::lastSocksPort(configFromFile(catalog->currentPath())));
}

QWidget* MainWindow::buildDnsPage()
{
    dnsPage = new DnsPage(preferencePorts);
    return dnsPage;
}

QWidget* MainWindow::buildSplitPage()
{
    auto* page = new SiteSplitPage(preferencePorts);
    siteSplitPage = page;
    siteSplitField = page->field();
    siteSplitAddButton = page->addButton();
    // The site, application and geo pages are all connected to this slot, which reads the state
    // afresh and rewrites the one status label.
    connect(page, &SiteSplitPage::splitStateChanged, this, &MainWindow::updateSplitStatus);
    return page;
}

// The page is the receiver of the tunnel signal, so Qt drops that connection when the page is
// destroyed. Its refresh therefore has two triggers, this signal and the page's hook.
QWidget* MainWindow::buildKillSwitchPage()
{
    auto* page = new KillSwitchPage(preferencePorts);
    killSwitchPage = page;
    followPageRequests(this, page);
    // The lock follows the tunnel at once, whichever page is shown.
    connect(state, &InterfaceState::tunnelConnectedChanged, page, &KillSwitchPage::refresh);
    return page;
}

QWidget* MainWindow::buildAppPage()
{
    auto* page = new ApplicationPage(preferencePorts, uiLanguage);
    applicationPage = page;
    loggingStatusLabel = page->loggingStatusLabel();
    followPageRequests(this, page);
    // The page only asks; the reset runs in the window, which holds the server store and the
    // service connection it needs.
    connect(page, &ApplicationPage::resetRequested, this, &MainWindow::resetAllSettings);
    return page;
}

QWidget* MainWindow::buildAboutPage()
{
    aboutPage = new AboutPage(preferencePorts);
    connect(aboutPage, &AboutPage::updateCheckRequested, this, &MainWindow::onAboutCheckForUpdates);
    return aboutPage;
}

QWidget* MainWindow::buildLanguagePage()
{
    // This is the folder of the executable, not the working directory, which depends on how the
    // program was started.
    languagePage = new LanguagePage(preferencePorts, QCoreApplication::applicationDirPath(), uiLanguage);
    return languagePage;
}

// The page gets the address of connection->appSplit, the same object updateSplitStatus reads, so
// connection must be set before this runs.
QWidget* MainWindow::buildAppSplitPage()
{
    auto* page = new AppSplitPage(preferencePorts, appSplitState());
    appSplitPage = page;
    appSplitField = page->searchField();
    appSplitAddButton = page->addButton();
    connect(page, &AppSplitPage::splitStateChanged, this, &MainWindow::updateSplitStatus);
    return page;
}

QWidget* MainWindow::buildKsExceptionsPage()
{
    auto* page = new DnsExceptionsPage(preferencePorts);
    dnsExceptionsPage = page;
    ksExceptionField = page->field();
    ksExceptionAddButton = page->addButton();
    return page;
}

QWidget* MainWindow::buildNewsPage()
{
    auto* page = new NewsPage(preferencePorts, newsFeed);
    newsPage = page;
    // The badge label belongs to the settings menu page and not to this one, so the change goes
    // through the window.
    connect(page, &NewsPage::badgeChanged, this, &MainWindow::updateNewsBadge);
    connect(page, &NewsPage::itemOpened, this, [this](int index) {
        // Set before showPage, because fillNewsItemPage, the hook of the page being opened, picks
        // the item by this index.
        selectedNewsIndex = index;
        showPage(P::NewsItem, true);
    });
    return page;
}

QWidget* MainWindow::buildNewsItemPage()
{
    newsItemPage = new NewsItemPage(preferencePorts);
    return newsItemPage;
}

QWidget* MainWindow::buildThemePage()
{
    themePage = new ThemePage(preferencePorts);
    return themePage;
}

QWidget* MainWindow::buildGeoPage()
{
    auto* page = new GeoRoutingPage(preferencePorts);
    geoRoutingPage = page;
    connect(page, &GeoRoutingPage::splitStateChanged, this, &MainWindow::updateSplitStatus);
    return page;
}

// ---- refreshes and openers -----------------------------------------------------------

void MainWindow::toggleKillSwitch()
{
    // Without a kill switch page there is no toggle and the call does nothing; a disabled toggle
    // is left as it is. The new value comes from the toggle alone, so no second copy of the state
    // can drift from it.
    Toggle* toggle = killSwitchPage ? killSwitchPage->killSwitchToggle() : nullptr;
    if (toggle && toggle->isEnabled()) toggle->setChecked(!toggle->isChecked());
}

void MainWindow::refreshKillSwitchPage()
{
    // The pointer is set by the page's builder, so a call before that is simply skipped. The other
    // refreshes below follow the same rule.
    if (killSwitchPage) killSwitchPage->refresh();
}

void MainWindow::refreshKsExceptionsPage()
{
    if (dnsExceptionsPage) dnsExceptionsPage->refresh();
}

void MainWindow::refreshNewsPage()
{
    if (newsPage) newsPage->refresh();
}

// Looks the item up in the feed each time the hook runs. With three items, indexes 0 to 2 are
// shown, while -1 or 3 leaves the page's content as it was, for instance after a reload has made
// the list shorter.
void MainWindow::fillNewsItemPage()
{
    const QList<NewsItem>& items = newsFeed->items();
    if (newsItemPage && selectedNewsIndex >= 0 && selectedNewsIndex < items.size())
        newsItemPage->showItem(items.at(selectedNewsIndex), width());
}

void MainWindow::refreshGeoPage()
{
    if (geoRoutingPage) geoRoutingPage->refresh();
}

void MainWindow::refreshSplitSitesPage()
{
    if (siteSplitPage) siteSplitPage->refresh();
}

void MainWindow::refreshAppSplitPage()
{
    if (appSplitPage) appSplitPage->refresh();
}

// The pointer is tested after showPage, so a page built during that call is included. The result
// of splitLocked is dropped: the refresh runs whatever it returns.
void MainWindow::openSplitSitesPage()
{
    showPage(P::SiteSplit, true);
    if (siteSplitPage) splitLocked(siteSplitPage->lockList());
    refreshSplitSitesPage();
}

// Keeps the same order as openSplitSitesPage: show, lock check, refresh.
void MainWindow::openAppSplitPage()
{
    showPage(P::AppSplit, true);
    if (appSplitPage) splitLocked(appSplitPage->lockList());
    refreshAppSplitPage();
}

// The controls come as QPointers, so one that has been deleted in the meantime reads as null
// instead of dangling.
bool MainWindow::splitLocked(const QList<QPointer<QWidget>>& controls)
{
    return PageParts::splitLocked(preferencePorts, controls);
}

// ---- split status, news ---------------------------------------------------------------

void MainWindow::showSplitDrawer()
{
    // The sheet gets the two openers and not bare page ids, so a choice made there passes through
    // the same lock check and refresh as one made on the connection page.
    SplitSheet::open(
        preferencePorts, appSplitState()->enabled, [this] { openSplitSitesPage(); },
        [this] { openAppSplitPage(); });
}

// Takes the value from the settings object on every call, so the signals connected to it need not
// carry the state.
void MainWindow::updateSplitStatus()
{
    showSplitStatus(splitStatusLabel, appSplitState()->enabled);
}

// Points into connection and owns nothing; callers must not delete the result or keep it longer
// than connection lives.
OrvoSettings::AppSplitSettings* MainWindow::appSplitState()
{
    return &connection->appSplit;
}

void MainWindow::loadNews()
{
    // Leaves the badge label alone. Building or showing the settings menu runs updateNewsBadge,
    // which brings the label up to date.
    newsFeed->load();
}

bool MainWindow::hasUnreadNews() const
{
    // Counts by the ids in the "newsRead" setting, not by the items' read flags, so opening a
    // single card does not change the answer.
    return newsFeed->unreadCount() > 0;
}

void MainWindow::updateNewsBadge()
{
    // The label exists only once the settings menu is built; before that there is nothing to
    // update, and buildSettingsMenu fills it itself.
    if (newsBadgeLabel) newsBadgeLabel->setText(newsFeed->badgeText());
}

// ---- reset, restart, about's neighbours -------------------------------------------------

void MainWindow::resetAllSettings()
{
    QSettings settings;
    // A different type from the pages' ports: its toast takes only text and duration. The restart
    // function is the one the pages use, so preferencePorts must already be filled here.
    ApplicationPrefs::ResetPorts ports;
    ports.bootLog = [](const QString& line) { bootLog(line); };
    ports.deactivate = [this] { ipc.deactivate(); };
    ports.toast = [this](const QString& text, int ms) { showToast(text, ms); };
    ports.restart = preferencePorts.restart;
    // Both pointers are only lent for the call. The settings object is a local and ends with this
    // method.
    ApplicationPrefs::resetAll(&servers, &settings, ports);
}

void MainWindow::onAboutCheckForUpdates()
{
    checkForUpdates(false);
}

void MainWindow::onBuildTagClicked()
{
    QGuiApplication::clipboard()->setText(QString::fromLatin1(AboutTexts::kBuildTag));
    // Confirmed in the log, unlike the version copy on the about page, which answers with a toast.
    appendLog(AboutTexts::buildTagCopied());
}

void MainWindow::onConfigWebsiteClicked()
{
    showToast(AboutTexts::websiteSoonOpens(), AboutTexts::kConfigWebsiteToastMs);
}
