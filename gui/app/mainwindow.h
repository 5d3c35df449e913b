// The interface's one window, the frame every subsystem builds into. It only
// glues: each subsystem's members sit in its labelled section below and are
// defined in that subsystem's glue file, gui/<sub>/main-window-<sub>.cpp
// (sections whose subsystem is not built yet: gui/app/main-window-pending.cpp).
// Pages are classes of their subsystems, registered by table (page-entry.h);
// only glue files and gui/app include this header.
//
// One name per member; what other pieces call them:
//   rowActions -> hoverRows          rowRelayouts -> resizeHooks
//   keyEdit -> keyField              serverDrawer -> homeDrawer
//   myanmarFontFamily -> OrvoUi::myanmarFamily()
//   the sheet drag's sheetCard/sheetPressY/sheetStartY/sheetDragging -> sheetDrag
//     (the name sheetCard stays the open general sheet's card)
//   tunnelConnected, currentConfigPath, the request counter -> state
//   sheetOverlay, sheetCard, protoOverlay, protoCard -> sheets->...
//   the row builders' own lists (rowActions, rowRelayouts) -> hoverRows, resizeHooks
//   appSplitEnabled, appSplitMode, appSplitPaths -> appSplit (through appSplitState())
//   ksEdit, ksAddButton -> ksExceptionField, ksExceptionAddButton
//   siteField, siteAddButton -> siteSplitField, siteSplitAddButton
//   appSearchField, appAddButton -> appSplitField, appSplitAddButton
//   ksToggle, ksRow, sitesLockList, appsLockList, geoToggle, newsListLayout ... -> the
//     page objects (killSwitchPage->killSwitchToggle(), siteSplitPage->lockList(), ...)
#pragma once

#include "gui/app/page-entry.h"
#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/settings-keys.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/shell/page-navigation.h"
#include "gui/shell/window-frame-drag.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/toolkit-host.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class AboutPage;
class AppSplitPage;
class ApplicationLog;
class ApplicationPage;
class ConnectionHubPage;
class DnsExceptionsPage;
class DnsPage;
class GeoRoutingPage;
class KillSwitchPage;
class LanguagePage;
class NewsItemPage;
class NewsPage;
class ElideLabel;
class LuxCaption;
class PageFade;
class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QLocalServer;
class QMenu;
class QMouseEvent;
class QPropertyAnimation;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWheelEvent;
class ScrollGestures;
class SegCell;
class SettingsMenuPage;
class SheetCard;
class SheetDrag;
class SingleInstanceGuard;
class SiteSplitPage;
class ThemePage;

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // ==== Client shell: gui/shell/main-window-shell.cpp ======================

    // Navigation. Every page change goes through showPage; push remembers the
    // page left for goBack.
    void showPage(int index, bool push);
    void showPage(OrvoUi::PageId page, bool push) { showPage(OrvoUi::pageIndex(page), push); }
    void goBack();
    // Ends the running cross-fade and indicator slide at once (screenshots, tests).
    void settleNavigation();
    // Every page of every subsystem, by index.
    static QList<PageEntry> pageTable();
    static QList<PageEntry> shellPages();

    // What the event filter works on; the row, field and scroll-area builders
    // register here instead of touching the lists.
    void registerHoverRow(QFrame* row, std::function<void()> click);
    void registerResizeHook(QFrame* frame, std::function<void(QFrame*)> hook);
    void registerFocusFrame(QWidget* field, QFrame* frame);
    void enableSmoothScroll(QScrollArea* area);
    void clearRowHover();
    void watchObject(QObject* object);

    // The application log (view and file).
    void appendLog(const QString& text);

    // The frameless frame, re-applied when something may have reset it.
    void onStartupFrame();
    void onReapplyFrame();
    // A second start asked this one to come forward.
    void onSecondInstance(QLocalServer* server);
    void onStartMinimized();

    InterfaceState* const state;
    // The single-instance channel main holds; null when running unguarded.
    // A restart lets go of it just before starting its successor.
    SingleInstanceGuard* instanceGuard = nullptr;
    QPointer<QStackedWidget> pages;
    PageHistory pageHistory;
    QPointer<PageFade> pageFade;
    QPointer<QPropertyAnimation> pageFadeAnimation;
    QPointer<LuxCaption> caption;
    QPointer<QWidget> bottomNav;
    bool quitting = false;
    QTimer* statusWatchdogTimer = nullptr;
    QTimer* uptimeTimer = nullptr;
    QTimer* subscriptionTimer = nullptr;

    struct HoverRow
    {
        QPointer<QFrame> row;
        std::function<void()> click;
    };
    struct ResizeHook
    {
        QPointer<QFrame> frame;
        std::function<void(QFrame*)> hook;
    };
    struct FocusFrame
    {
        QPointer<QWidget> field;
        QPointer<QFrame> frame;
    };
    QList<HoverRow> hoverRows;
    QList<ResizeHook> resizeHooks;
    QList<FocusFrame> focusFrames;
    QSet<QObject*> watchedObjects;
    QSet<QObject*> deadObjects;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // service link, tray and quit

private:
    // The constructor's steps, in its order.
    void readStartupFlags();
    void setUpWindow();
    void buildPages();
    void buildCaption();
    void wearScrollAreas();
    void buildNavigation();
    void connectIpcSignals();
    void startTimers();
    QString chooseCurrentServer();
    void openStartPage();
    void showNewsBadge();
    void readAppSplitSettings();
    void startIpc();
    void armStartupShots(const QString& lastConfig);
    // Service link: the shared restart of a language or theme change.
    void restartWithSetting(const QString& key, const QString& value);
    bool trayShowsIcon() const;

    // Navigation.
    const PageEntry* pageEntry(int index) const;
    int navigationTarget(int index) const;
    void runPageHook(int index, bool shown);
    void ensurePageFade();
    void switchPage(int target, int current);
    void highlightNavButtons(int target);
    void slideNavIndicator(int button);

    // The event filter's steps.
    void layoutOnResize(QObject* watched);
    void fillKeyFieldFromClipboard();
    enum class MouseStep
    {
        Passed,
        Consumed,
        InsideDrawer
    };
    MouseStep filterMouse(QObject* watched, QMouseEvent* event);
    bool filterWheel(QObject* watched, QWheelEvent* event);
    void hoverNamedRow(QWidget* widget, QEvent* event);
    bool filterRow(QWidget* widget, QEvent* event);
    void showFocusLook(QWidget* widget, QEvent* event);
    void highlightRow(QLabel* chevron, QFrame* row, bool hovered, bool pressed);
    void onWatchedDestroyed(QObject* object);

    QList<PageEntry> registeredPages; // by index, filled by buildPages
    ApplicationLog* applicationLog = nullptr;
    ScrollGestures* scrollGestures = nullptr;
    SheetDrag* sheetDrag = nullptr;
    WindowFrameDrag frameDrag;

public:
    // ==== Client shell, service link, tray and quit: gui/shell/main-window-service.cpp
    // The control-pipe client; its activation numbers come from `state`.
    IpcClient ipc;
    void connectToService();
    bool isRunningAsAdmin() const;
    // 800 ms after construction when not elevated: get the service running.
    void startServiceElevated();
    // Store the setting and restart the interface (the theme only when it changes).
    void pickLanguage(const QString& code);
    void pickTheme(const QString& theme);
    // The XDG autostart entry for this program, written or removed.
    void setAutostart(bool on);
    // A desktop notification, else a tray balloon; true when the notification went out.
    bool showStateNotification(const QString& title, const QString& body);
    // The tray icon with its Show and Quit actions (connection control adds its
    // own between them) and the window's way back from the tray.
    void createTrayIcon();
    void onTrayShow();
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void onTrayQuit();
    // Tells the service (deactivate when a tunnel is up, then quit) and ends
    // the event loop 1200 ms later with a tunnel up, else 300 ms later.
    void realQuit();
    QPointer<QSystemTrayIcon> trayIcon;
    QPointer<QMenu> trayMenu;
    QPointer<QAction> trayShowAction;
    QPointer<QAction> trayQuitAction;

    // ==== Client shell, log pages, diagnostics and update check (pending) ===
    void refreshLoggingPage();
    void onStartupUpdateCheck();
    void onAuditTourStart();
    void auditClips(int page);

    // ==== UI toolkit: gui/widgets/main-window-widgets.cpp ====================
    // Forwards to the toolkit's builders (gui/widgets), which reach the window
    // only through `toolkit`. Builders return widgets without a parent; the
    // layout that takes them owns them. Free functions every page uses as they
    // are: chevronSlot, chevronSlotSmall, emptyLayout, newScrollArea,
    // followSheetTravel, makeIcon, refFont, radioPixmap.
    using AnchorMenuItem = ::AnchorMenuItem;

    // Toasts and the yes/no question (texts already translated).
    void showToast(const QString& text, int durationMs, bool error = false, bool accent = false);
    QFrame* makeToast(const QString& text, bool error, bool accent);
    void finalizeToast(QFrame* card);
    void showQuestion(const QString& text, int timeoutMs, std::function<void()> onYes,
                      std::function<void()> onNo);

    // Bottom sheets: the general slot and the protocol sheet's (sheets->...).
    QVBoxLayout* openSheetOverlay();
    void fitAndShowSheet(int height, bool followDim = true);
    void closeSheet();
    void closeProtoSheet();
    void layoutProtoSheet();
    void layoutSheetOverlay();
    void addSheetHeader(QVBoxLayout* layout, QWidget* leading, int spacing);
    void openQuestionSheet(const QString& title, const QString& text, const QString& okLabel,
                           const QString& cancelLabel, std::function<void()> onOk, bool destructive = false,
                           bool singleButton = false);
    void openRadioSheet(const QString& title, const QList<QString>& options, int current,
                        double heightFraction, std::function<void(int)> onPick);
    void openAnchorMenu(QWidget* anchor, int width, int height, const QList<AnchorMenuItem>& items);
    void showInfoSheet();

    // Rows, cards and fields.
    QFrame* makeRow(const QPixmap& icon, const QString& title, const QString& subtitle, QWidget* trailing,
                    std::function<void()> onClick, const QColor& titleColour, QLabel** subtitleOut = nullptr);
    QFrame* clickRow(const QString& title, const QString& subtitle, QWidget* trailing,
                     std::function<void()> onClick, const QColor& titleColour);
    QFrame* makeDropdownRow(const QString& caption, ElideLabel** valueOut, std::function<void()> onClick);
    QFrame* makeFieldRow(const QString& caption, QLineEdit** editOut, int maxLength);
    QFrame* makeInfoCard(const QString& text);
    QFrame* wrapBadgeCard(QWidget* content, const QString& badge, int minHeight);
    QLabel* valueCaption(const QString& text);
    void installRowFilter(QBoxLayout* layout);

    // Page scaffolds. Callers pass bottomMargin 10, panelTop 6, extraTop 4.
    QWidget* buildSubPage(const QString& title, QWidget* body, QWidget* footer = nullptr,
                          int bottomMargin = 10, int panelTop = 6, int extraTop = 4,
                          QLabel** titleOut = nullptr, QWidget* headerRight = nullptr,
                          QScrollArea** scrollOut = nullptr);
    QWidget* pageHeader(const QString& title, int back);
    void goBackSlot();
    void ensureTrailingStretch(QWidget* page);

    // Scroll areas.
    void wearFadeScrollBar(QScrollArea* area);
    void polishScrollArea(QScrollArea* area);

    // The toolkit's first part, as window members.
    QPixmap radioIcon(bool selected);
    QPixmap protoRadioPixmap(int state);
    QFrame* makeSegmented(const QStringList& labels, SegCell** firstOut, SegCell** secondOut,
                          std::function<void(int)> onSelect);
    void styleSegment(QWidget* cell, bool selected);

    // What the builders reach of this window, and the sheet slots.
    ToolkitHost makeToolkitHost();
    ToolkitHost toolkit = makeToolkitHost();
    BottomSheets* const sheets = new BottomSheets(toolkit);

    // ==== Server profiles (pending) ==========================================
    static QList<PageEntry> profilesPages();
    void layoutKeyField();
    void onStartupSubscriptionCheck();
    void onSubscriptionTimer();
    QPointer<QLineEdit> keyField;

    // ==== Connection control (pending) =======================================
    static QList<PageEntry> connectionPages();
    QWidget* buildBottomNav();
    void buildTray();
    void rebuildDrawerServers();
    void updateCurrentServer();
    void layoutDrawer();
    void onDrawerSettled();
    void onStatusWatchdogTick();
    void tickUptime();
    void autoConnectOnLaunch(const QString& lastConfig);
    // The handlers of the pipe client's signals.
    void onStatusUpdated(const QJsonObject& status);
    void onTunnelUp(const QString& info, int attempt);
    void onTunnelDown(int attempt);
    void onTunnelFailed(const QString& reason, int attempt);
    QPointer<QWidget> homeDrawer;
    QPointer<QWidget> homeTopPlate;
    QPointer<QWidget> connectOrb;
    std::array<QPointer<QToolButton>, kNavButtonCount> navButtons;
    QPointer<QWidget> navIndicator;

    // ==== Server provisioning and sharing (pending) ==========================
    static QList<PageEntry> provisioningPages();
    void showServerSetupHint();
    void fitShareQr();
    QString pendingSshAction;
    QPointer<QLabel> sshHintLabel;
    QPointer<QLineEdit> sshSecretField;
    QPointer<QWidget> sshSecretEye;
    QPointer<QWidget> serverCardStack;
    QPointer<QWidget> serverCardFade;
    QPointer<QWidget> shareQrViewport;
    QPointer<QWidget> shareQrFrame;
    QPointer<QLineEdit> ovpnPortField;
    QPointer<QFrame> ovpnPortFrame;
    QPointer<QWidget> renameSheetOverlay;
    QPointer<QWidget> renameSheetCard;

    // ==== Routing and preferences: gui/settings/main-window-settings.cpp ====
    // The pages are classes of gui/settings/pages; these members only build,
    // place and wire them.
    static QList<PageEntry> preferencesPages();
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
    // The home page's split pill: its sheet, and its status line (splitStatusLabel).
    void showSplitDrawer();
    void updateSplitStatus();
    // The application split the pages edit and a connect sends.
    OrvoSettings::AppSplitSettings* appSplitState();
    void loadNews();
    bool hasUnreadNews() const;
    void updateNewsBadge();
    void resetAllSettings();
    // Ends this instance for a successor started with `arguments`.
    void restartInterface(const QStringList& arguments, int quitDelayMs);
    void onAboutCheckForUpdates();
    void onBuildTagClicked();
    void onConfigWebsiteClicked();
    PreferencePorts makePreferencePorts();

    // What the pages reach of the window; tests replace entries (dialogs, restart).
    PreferencePorts preferencePorts = makePreferencePorts();
    OrvoSettings::AppSplitSettings appSplit;
    std::shared_ptr<NewsFeed> newsFeed = std::make_shared<NewsFeed>();
    int selectedNewsIndex = -1;
    // The home page's split status line; the home page sets it when it builds its pill.
    QPointer<QLabel> splitStatusLabel;
    QPointer<QLabel> newsBadgeLabel;
    // The Logging row's status on the application page (the logging page rewrites it).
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

    // ==== Health monitoring (pending) ========================================
    static QList<PageEntry> monitoringPages();

    // ==== Mobile bridge (pending) ============================================
signals:
    void mobileInsetsChanged();
};
