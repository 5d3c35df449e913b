// The interface's one window, the frame every subsystem builds into. It only
// glues: each subsystem's members sit in its labelled section below and are
// defined in that subsystem's glue file, gui/<sub>/main-window-<sub>.cpp
// (sections whose subsystem is not built yet: gui/app/main-window-pending.cpp).
// Pages are classes of their subsystems, registered by table (page-entry.h);
// only glue files and gui/app include this header.
//
// One name per member; what other pieces call them:
//   rowActions -> hoverRows          rowRelayouts -> resizeHooks
//   keyEdit, keyField -> profilesSection->addPage->keyEdit()   serverDrawer -> homeDrawer
//   myanmarFontFamily -> OrvoUi::myanmarFamily()
//   the sheet drag's sheetCard/sheetPressY/sheetStartY/sheetDragging -> sheetDrag
//     (the name sheetCard stays the open general sheet's card)
//   tunnelConnected, the request counter -> state
//   currentConfigPath, activeConfigPath -> catalog->currentPath()
//   disconnecting, lastStatus, failover*, connectedSince -> connection (ConnectionController)
//   sheetOverlay, sheetCard, protoOverlay, protoCard -> sheets->...
//   the row builders' own lists (rowActions, rowRelayouts) -> hoverRows, resizeHooks
//   logTailTimer, logTailPos -> logViewer() (the viewer model's own timer and position)
//   logViewerTitle, logViewerCard, logViewerText, ... -> logViewerPage->titleLabel(), ...
//   loggingStateLabel -> loggingStatusLabel
//   loggingSwitch, tunnelLogSizeLabel, loggingClearRow, ... -> loggingPage->recordingSwitch(), ...
//   appSplitEnabled, appSplitMode, appSplitPaths -> connection->appSplit (through appSplitState())
//   ksEdit, ksAddButton -> ksExceptionField, ksExceptionAddButton
//   siteField, siteAddButton -> siteSplitField, siteSplitAddButton
//   appSearchField, appAddButton -> appSplitField, appSplitAddButton
//   ksToggle, ksRow, sitesLockList, appsLockList, geoToggle, newsListLayout ... -> the
//     page objects (killSwitchPage->killSwitchToggle(), siteSplitPage->lockList(), ...)
//   protoSettingsProtocol -> protoSettingsId
//   renameSheetOverlay/renameSheetCard -> profilesSection->renameOverlay (the sheet places itself)
//   sshHintLabel -> setupIntroLabel   sshSecretField -> setupSecretEdit
//   sshSecretEye -> secretEyeButton    ovpnPortField (edit) -> ovpnPortEdit
//   ovpnPortFrame -> ovpnPortField (its frame)
//   pendingSshAction, setupRole, pendingRole -> pending.role
//   removalTarget, removeTarget -> pending.removalTarget   pendingOvpnEnv -> pending.ovpnLines
//   upgradeInProgress, upgradePollTimer, upgradePollCount -> serverMaintenance()
#pragma once

#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/settings-keys.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/pending-setup.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/shell/ipc-log-sender.h"
#include "gui/shell/page-navigation.h"
#include "gui/shell/pages/window-frame-drag.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/section-context.h"
#include "gui/widgets/toolkit-host.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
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
class ConnectionController;
class HomePage;
struct StatusView;
class ElideLabel;
class LogCleaner;
class LoggingPage;
class LogViewerModel;
class LogViewerPage;
class HealthMonitor;
class HealthPage;
class HistoryPage;
class LuxCaption;
class ManagementSsh;
class NetworksPage;
class OvpnInstallPage;
class PageFade;
class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QLocalServer;
class QMenu;
class QMouseEvent;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QualityPage;
class QVBoxLayout;
class QWheelEvent;
class ScrollGestures;
class SegCell;
class ServerCardPage;
class SettingsMenuPage;
class SettingsSection;
struct SettingsPorts;
class ServerMaintenance;
class ServerSetupPage;
class ShareClientStore;
class ShareConnPage;
class ShareFullAccessPage;
class SharePage;
class ShareSession;
class ServerRenameSheet;
class AddConnectionPage;
class BackupPage;
class SubscriptionManager;
class SubscriptionsPage;
class ServersPage;
class ProfilesSection;
class ProtocolPage;
class ProtocolSettingsPage;
class ProtoClientPage;
class ProvisioningSection;
struct ProvisioningPorts;
struct HysteriaForm;
struct ProfilesPorts;
class LatencyProbes;
class SheetCard;
class SheetDrag;
class SingleInstanceGuard;
class UpdateChecker;
class UpdateProgressSheet;
struct UpdateOffer;
class SiteSplitPage;
class ThemePage;

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // What every section is given of the frame: navigation, log, toolkit.
    SectionContext sectionContext();

    // ==== Client shell: gui/shell/main-window-shell.cpp ======================

    // Navigation. Every page change goes through showPage; push remembers the
    // page left for goBack.
    void showPage(int index, bool push);
    void showPage(OrvoUi::PageId page, bool push) { showPage(OrvoUi::pageIndex(page), push); }
    void goBack();
    // Ends the running cross-fade and indicator slide at once (screenshots, tests).
    void settleNavigation();
    // Every page of every subsystem, by index.
    QList<PageEntry> pageTable();
    QList<PageEntry> shellPages();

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
    void buildSections();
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
    void startIpc();
    void armStartupShots(const QString& lastConfig);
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
    // Ends this instance for a successor started with `arguments`, quitting
    // `quitDelayMs` later (language, theme, simple mode, the reset of all settings).
    void restartInterface(const QStringList& arguments, int quitDelayMs);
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
    // Closing without a tray: ends the portable service this window started.
    void endOwnService();
    QPointer<QSystemTrayIcon> trayIcon;
    QPointer<QMenu> trayMenu;
    QPointer<QAction> trayShowAction;
    QPointer<QAction> trayQuitAction;

    // ==== Client shell, log pages, diagnostics and update check ============
    // Diagnostics: gui/shell/main-window-shell.cpp.
    void onAuditTourStart();
    void auditClips(int page);
    // The rest: gui/shell/main-window-logs.cpp. The pages (gui/shell/pages)
    // own their widgets; the models below own the work.
    QWidget* buildLogPage();
    QWidget* buildLoggingPage();
    QWidget* buildLogViewerPage();
    void refreshLoggingPage();
    void refreshLogViewerPage();
    // Leaving the viewer stops following the log.
    void hideLogViewerPage();
    void pollLogTail();
    void layoutLogView();
    // The recording switch: stored, and "log recording enabled" when on.
    void setLoggingEnabled(bool on);
    void exportLog();
    void saveAllLogs();
    void openLogMenuSheet();
    void copyLogs();
    void askClearLogs();
    void clearLogs();
    void onLogsCleared(bool ok, const QString& message);
    void checkForUpdates(bool silent);
    void onCheckUpdatesClicked();
    void onStartupUpdateCheck();
    void showUpdateAvailable(const UpdateOffer& offer);
    void downloadUpdate(const QString& url, const QString& sha256);
    // One of each, made on first use, owned by the window.
    LogViewerModel* logViewer();
    LogCleaner* logCleaner();
    UpdateChecker* updateChecker();
    QNetworkAccessManager* windowNetworkManager();
    // Asks for a file to save to (caption, proposed path, filter), empty when
    // cancelled; the platform's Save dialog while unset.
    std::function<QString(const QString&, const QString&, const QString&)> askSaveFileName;
    QString logStream;
    QPointer<QPlainTextEdit> logView;
    QPointer<LoggingPage> loggingPage;
    QPointer<LogViewerPage> logViewerPage;
    QPointer<UpdateProgressSheet> updateProgress;
    QPointer<QNetworkAccessManager> networkManager;
    QPointer<LogViewerModel> logViewerModel;
    QPointer<LogCleaner> logClearing;
    QPointer<UpdateChecker> updateCheck;
    IpcLogSender serviceLogSender{ipc};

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

    // ==== Server profiles: gui/profiles/profiles-section.h =================
    // The section owns the profile pages, subscriptions and backups; the
    // servers below are the one model every section is handed.
    ProfilesSection* profilesSection = nullptr;

    // The servers under the settings; the window's one catalogue and store.
    QSettings* const profileSettings = new QSettings(this);
    ServerCatalog* const catalog = new ServerCatalog(profileSettings, this);
    ServerStore servers{catalog};

    // forwarders to ProfilesSection, for glue not yet in sections
    QList<PageEntry> profilesPages();
    QJsonObject configFromFile(const QString& path);
    QString serverConfigPath();
    QStringList serverFiles();
    QString serverDisplayName();
    void setActiveServer(const QString& path);
    QString nameForServer(const QString& path, const QJsonObject& profile);
    QString fallbackServerName(const QString& path);
    void requestDeactivate();
    void importEntered(const QString& text);
    void pickAndImportFile(const QString& filter);
    QString importFileFilter() const;
    void pickAndImportQr();
    void showServerLatencies(const QHash<QString, int>& latencies);
    void onDeleteServerClicked();
    bool removeListedServer(const QString& path);
    void serverCardSubtitle();
    bool isProtocolInstalled(const QJsonObject& profile, const QString& id) const;
    QString activeProtocolLabel();
    void switchProtocol(const QString& id);
    void refreshProtocolPage();
    void openProtoSheet();
    void refreshProtoSettingsPage();
    QString& protoSettingsId();
    void clearProfileConfirmed(const QString& id, const QString& title);
    void removeProtocolConfirmed(const QString& id);
    bool storeClientSettings(const QList<QPair<QString, QString>>& values, const QString& openedFor);
    QString addHysteriaServer(const HysteriaForm& form);
    void openServerRenameSheet(QWidget* cardPage);
    bool renameServerFile(const QString& path, const QString& text);
    QJsonArray loadSubscriptions();
    void deleteSubscription(const QString& id);
    bool restoreBackup(const QJsonObject& document, QString* error);
    void onStartupSubscriptionCheck();
    void onSubscriptionTimer();

private:
    ProfilesPorts profilesPorts();
    // What shows the servers outside the profiles section, once per change;
    // a change made while refreshing runs the list again afterwards.
    void onServersChanged(ServerCatalog::Changes what);
    ServerCatalog::Changes serversPending;
    bool serversRefreshing = false;

public:
    // ==== Connection control: gui/connection/main-window-connection.cpp =====
    // The connect road, status application, watchdog and failover live in
    // `connection` (gui/connection); these members forward to it and let the
    // home page (with its drawer), the bar and the tray follow its signals.
    QList<PageEntry> connectionPages();
    QWidget* buildMainPage();
    QWidget* buildBottomNav();
    void buildTray();
    void onConnectClicked();
    void onDisconnectClicked();
    // The home page's connect control: disconnect while a tunnel is up, else connect.
    void onConnectControlClicked();
    void styleConnectCircle(int state);
    void showAppliedStatus(const StatusView& view);
    void rebuildDrawerServers();
    void updateCurrentServer();
    void animateDrawer(bool expand);
    void layoutDrawer();
    void onDrawerSettled();
    void onStatusWatchdogTick();
    void tickUptime();
    void autoConnectOnLaunch(const QString& lastConfig);
    QString latencySuffix() const;
    // The handlers of the pipe client's signals.
    void onStatusUpdated(const QJsonObject& status);
    void onTunnelUp(const QString& info, int attempt);
    void onTunnelDown(int attempt);
    void onTunnelFailed(const QString& reason, int attempt);
    // The controller over `servers` and `state`; its ports reach the pipe,
    // the service control, the toasts and question card and `monitor`'s probes.
    ConnectionController* makeConnectionController();
    ConnectionController* const connection = makeConnectionController();
    QPointer<HomePage> homePage;
    QPointer<QWidget> homeDrawer;
    QPointer<QWidget> homeTopPlate;
    QPointer<QWidget> connectOrb;
    std::array<QPointer<QToolButton>, kNavButtonCount> navButtons;
    QPointer<QWidget> navIndicator;
    QPointer<QAction> trayConnectAction;
    QPointer<QAction> trayDisconnectAction;
    QString shownStateWord;
    QPointer<QLabel> homeProtocolLabel; // the drawer's protocol button

    // ==== Server provisioning and sharing: gui/provisioning/provisioning-section.h
    // Pages 13, 15, 17, 18, 21 and 22, the set-up runs and the shares; their
    // ports: gui/app/main-window-provisioning-ports.cpp.
    ProvisioningSection* provisioningSection = nullptr;
    // forwarders to ProvisioningSection, for glue not yet in sections
    QList<PageEntry> provisioningPages();
    void triggerProtocolInstall(const QString& id);
    void requestProtocolRemoval(const QString& id);
    void openOvpnInstallPage();
    void selectOvpnTransport(const QString& transport);
    void prefillSetupPage(const PendingSetup& next, const QJsonObject& profile);
    QJsonObject currentServerProfile();
    void showCardSubtitle(const QString& text);
    ShareSession* shareSession();
    QString shareResultNote();
    QStringList shareableFormats(const QString& proto);
    void selectShare(const QString& protocol, int format);
    QString shareTypedName() const;
    void setShareTypedName(const QString& text);
    QString shareStatusText() const;
    std::function<QString(const QString&, const QString&, const QString&)> shareSaveDialog() const;

private:
    ProvisioningPorts provisioningPorts();

public:
    // ==== Routing and preferences: gui/settings/settings-section.h ==========
    // The pages, the kill switch, the split pages and pill, news, the reset and
    // about are the section's; its ports: gui/app/main-window-settings-ports.cpp.
    SettingsSection* settingsSection = nullptr;
    SettingsPorts settingsPorts();
    PreferencePorts makePreferencePorts();

    // forwarders to SettingsSection, for glue not yet in sections
    QList<PageEntry> preferencesPages();
    void refreshKillSwitchPage();
    void toggleKillSwitch();
    QWidget* makeSplitPill();
    void showSplitDrawer();
    void updateSplitStatus();
    // The application split the pages edit and a connect sends: the connection controller's.
    OrvoSettings::AppSplitSettings* appSplitState();
    void showLoggingStatus(const QString& text);
    const std::shared_ptr<NewsFeed>& newsFeed();
    void updateNewsBadge();
    void showNewsUnreadDot();
    void onBuildTagClicked();
    void onConfigWebsiteClicked();

    // ==== Health monitoring: gui/monitoring/main-window-monitoring.cpp =======
    // Pages 33 service health, 34 network comparison, 35 uptime history and
    // 36 quality, over the probes, model and stores of `monitor`.
    QList<PageEntry> monitoringPages();
    QWidget* buildHealthPage();
    QWidget* buildNetworksPage();
    QWidget* buildHistoryPage();
    QWidget* buildQualityPage();
    // Each does nothing until its page is built.
    void refreshHealthPage();
    void refreshNetworksPage();
    void refreshHistoryPage();
    void refreshQualityPage();
    // Page 33: refresh, one service run, then a run every 10 s while it is the
    // page shown and the window is on screen.
    void enterHealthPage();
    void leaveHealthPage();
    // Page 36: refresh, then one run over every server.
    void enterQualityPage();
    void probeLatency();
    void probeServersLatency();
    void probeServices();
    void onLatencyProbed();
    void onServersLatencyProbed();
    void resetHealthBaseline();
    HealthMonitor* makeHealthMonitor();
    HealthMonitor* const monitor = makeHealthMonitor();
    QPointer<HealthPage> healthPage;
    QPointer<NetworksPage> networksPage;
    QPointer<HistoryPage> historyPage;
    QPointer<QualityPage> qualityPage;
    bool servicePacingWanted = false;
    // The all-servers latency probe (server file path -> ms, -1 unreachable).
    QHash<QString, int> serverLatencies;

    // ==== Mobile bridge: gui/bridge/main-window-bridge.cpp ====================
    // The invokable API for another front end lives on its own object, so its
    // meta-object indices stay fixed whatever the window declares; the window's
    // mobile signals are forwarded to it.
    MobileBridge* mobileBridge() const;
signals:
    // The service health page was refreshed: its stored texts are new.
    void mobileHealthChanged();

private:
    MobileBridge* const bridge = new MobileBridge(this);
};
