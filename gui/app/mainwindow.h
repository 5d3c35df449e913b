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
//   renameSheetOverlay/renameSheetCard -> renameOverlay/renameCard (the sheet places itself)
//   sshHintLabel -> setupIntroLabel   sshSecretField -> setupSecretEdit
//   sshSecretEye -> secretEyeButton    ovpnPortField (edit) -> ovpnPortEdit
//   ovpnPortFrame -> ovpnPortField (its frame)
//   pendingSshAction, setupRole, pendingRole -> pending.role
//   removalTarget, removeTarget -> pending.removalTarget   pendingOvpnEnv -> pending.ovpnLines
//   upgradeInProgress, upgradePollTimer, upgradePollCount -> serverMaintenance()
#pragma once

#include "gui/app/page-entry.h"
#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/settings-keys.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-store.h"
#include "gui/profiles/subscription-list-rows.h"
#include "gui/provisioning/pending-setup.h"
#include "gui/provisioning/ssh-runner.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/shell/ipc-log-sender.h"
#include "gui/shell/page-navigation.h"
#include "gui/shell/pages/window-frame-drag.h"
#include "gui/widgets/bottom-sheets.h"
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
class ConnectionSection;
struct ConnectionSectionPorts;
class ElideLabel;
class LogCleaner;
class LoggingPage;
class LogViewerModel;
class LogViewerPage;
class HealthMonitor;
class MonitoringSection;
struct MonitoringSectionPorts;
class LuxCaption;
class ManagementSsh;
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
class QVBoxLayout;
class QWheelEvent;
class ScrollGestures;
class SegCell;
class ServerCardPage;
class SettingsMenuPage;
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
class ProtocolPage;
class ProtocolSettingsPage;
class ProtoClientPage;
struct HysteriaForm;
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
    void showNewsBadge();
    void readAppSplitSettings();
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

    // ==== Server profiles: gui/profiles/main-window-profiles.cpp ==============
    // The pages are classes of gui/profiles/pages; these members forward to
    // them and to the store. The servers and the current one are the
    // catalogue's; what shows them follows its change signal.
    QList<PageEntry> profilesPages();
    QWidget* buildConfigPage();
    QWidget* buildServersPage();
    QWidget* buildOrvoPlansPage();
    QWidget* buildProtocolPage();
    QWidget* buildProtoSettingsPage();
    QWidget* buildProtoClientPage();
    QWidget* buildHysteriaPage();
    void shownServersPage(); // refresh, then probe every server's latency

    // Server files and the list.
    ServerStore& serverStore();
    QJsonObject configFromFile(const QString& path); // the catalogue's cached profile
    QString writeServerFile(const QJsonObject& profile);
    QString serverConfigPath();
    QStringList serverFiles();
    QString serverDisplayName();
    void saveServerList(const QStringList& paths);
    void addToServerList(const QString& path);
    void setActiveServer(const QString& path);
    // Moves the current-server pointer like setActiveServer, but a running
    // tunnel is left as it is (a refresh replaced the current server's file).
    void moveCurrentServer(const QString& path);
    QString nameForServer(const QString& path, const QJsonObject& profile);
    QSet<int> usedServerNumbers();
    int firstFreeServerNumber();
    QString fallbackServerName(const QString& path);
    int serverPreferenceKey(const QString& path);
    bool serverWentDark(const QString& path);

    // Import: links, files, QR pictures, and their errors.
    void importLink(const QString& text, InputOrigin origin = InputOrigin::UserTyped);
    void onImportClicked();
    // The add page's import with `text` in its key field (the bridge's import).
    void importEntered(const QString& text);
    void pickAndImportFile(const QString& filter);
    QString importFileFilter() const;
    void pickAndImportQr();
    void showImportError(const QString& text, bool maybeLink);
    // The open-file dialog (caption, filter) -> path; tests put their own in.
    std::function<QString(const QString&, const QString&)> pickOpenFile;

    // The add-connection page.
    void layoutKeyField();
    void onPasteKeyClicked();
    void onClearKeyClicked();
    void onKeyTextChanged(const QString& text);
    QPointer<QLineEdit> keyField;
    QPointer<QPushButton> pasteKeyButton;
    QPointer<QPushButton> clearKeyButton;

    // The servers page, removal and the card's subtitle.
    void refreshServersPage();
    QPixmap makeBadge(int icon, const QColor& colour);
    bool serverOrderLess(const QString& a, const QString& b);
    void onDeleteServerClicked();
    void deleteCurrentServer();
    // Removes one listed server file and refreshes what shows the list; the
    // current server stays unless it was the one removed. Toasts the outcome
    // ("Server deleted" only when it happened); true when the file went.
    bool removeListedServer(const QString& path);
    void serverCardSubtitle();
    QPointer<QWidget> serverListBox;
    QPointer<QVBoxLayout> serverListLayout;

    // Protocols of the current server.
    bool isProtocolInstalled(const QJsonObject& profile, const QString& id) const;
    bool protoUsable(const QString& id);
    QString activeProtocolLabel();
    void switchProtocol(const QString& id);
    void clearProtoProfile(const QString& id);
    void sweepProtocol(const QString& id);
    void refreshProtocolPage();
    void openProtoSheet();
    QPointer<QVBoxLayout> protocolList;
    void refreshProtoSettingsPage();
    void confirmClearProfile(const QString& id, const QString& title);
    void clearProfileConfirmed(const QString& id, const QString& title);
    void confirmRemoveProtocol(const QString& id, const QString& title);
    void removeProtocolConfirmed(const QString& id);
    QString protoSettingsId;
    void fillProtoClientFields();
    void saveProtoClient();
    // The client settings (key, text) into the current server file, checked
    // and stored as the page's Save does, with its toasts; true when written.
    bool storeClientSettings(const QList<QPair<QString, QString>>& values, const QString& openedFor);
    QList<QPointer<QLineEdit>> protoClientFields;

    // Hysteria 2 form, plans, rename sheet.
    void onAddHysteriaClicked(const HysteriaForm& form);
    // Writes, lists and makes current the form's server, with the form's
    // toasts; the new file's path, or empty when refused or not written.
    QString addHysteriaServer(const HysteriaForm& form);
    void showOwgPlanHint();
    void showVlessPlanHint();
    void openServerRenameSheet(QWidget* cardPage);
    void saveServerRename(const QString& text);
    // Renames the server file at `path` (the name trimmed) and refreshes what
    // shows it, with the sheet's toasts; false when nothing was written.
    bool renameServerFile(const QString& path, const QString& text);
    void closeServerRenameSheet();
    QPointer<ServerRenameSheet> renameOverlay;
    QPointer<SheetCard> renameCard;

    // The servers under the settings; the window's one catalogue and store.
    QSettings* const profileSettings = new QSettings(this);
    ServerCatalog* const catalog = new ServerCatalog(profileSettings, this);
    ServerStore servers{catalog};
    // Subscriptions and backups: gui/profiles/main-window-subscriptions.cpp.
    QWidget* buildSubscriptionsPage();
    QWidget* buildBackupPage();
    // Made on first use, on the window's network manager and its store.
    SubscriptionManager* subscriptionManager();
    // Starts one fetch (the add page's http(s) text, the page's Add and Update).
    void importSubscription(const QString& url, const QString& name);
    QJsonArray loadSubscriptions();
    void refreshSubscriptionsList();
    void checkSubscriptionExpiry();
    void updateSubscriptions();
    void deleteSubscription(const QString& id);
    void onStartupSubscriptionCheck();
    void onSubscriptionTimer();
    void onAddSubscriptionClicked();
    void onUpdateSubscriptionClicked(const QString& url, const QString& name);
    void onDeleteSubscriptionClicked(const QString& id, const QString& name);
    QPointer<QVBoxLayout> subscriptionList; // the page's list container
    QJsonObject buildBackupJson();
    // Restores a backup document (checked as the page's restore checks a file)
    // and refreshes what shows the servers; no toast, no page change.
    bool restoreBackup(const QJsonObject& document, QString* error);
    // The warning sheet, then the save dialog (askSaveFileName) and the file (mode 0600).
    void onMakeBackupClicked();
    void saveBackup();
    // The open dialog and the question, then restoreBackupFrom.
    void onRestoreBackupClicked();
    void restoreBackupFrom(const QString& path);

    // Sends `deactivate` through the service link, then tells whoever listens.
    void requestDeactivate();
    Q_SIGNAL void deactivateRequested();
    // The names or the list of servers changed: the drawer rebuilds.
    Q_SIGNAL void serverListChanged();

private:
    void selectServer(const QString& path, bool endTunnel);
    void onServersChanged(ServerCatalog::Changes what);
    ServerCatalog::Changes serversPending;
    bool serversRefreshing = false;
    void showSubscriptionFetches();
    void confirmSingleProfile(const QJsonObject& profile);
    void applySingleProfile(const QJsonObject& profile);
    void finishRestore();
    void showRestoreNotices(const QStringList& notices);
    SubscriptionFetches subscriptionFetches;
    QPointer<SubscriptionManager> subscriptions;
    QPointer<SubscriptionsPage> subscriptionsPage;
    QPointer<BackupPage> backupPage;
    QPointer<AddConnectionPage> addPage;
    QPointer<ServersPage> serversPage;
    QPointer<ProtocolPage> protocolPage;
    QPointer<ProtocolSettingsPage> protoSettingsPage;
    QPointer<ProtoClientPage> protoClientPage;

public:
    // ==== Connection control: gui/connection/connection-section.h ============
    // The home page with its drawer, the bar, the tray's connect actions, the
    // watchdog and the uptime clock; the section owns the ConnectionController.
    ConnectionSection* connectionSection = nullptr;
    ConnectionSectionPorts connectionPorts();
    // The frame's navigation buttons, on the bar the section builds.
    std::array<QPointer<QToolButton>, kNavButtonCount> navButtons;
    QPointer<QWidget> navIndicator;
    // forwarders to ConnectionSection, for glue not yet in sections
    QList<PageEntry> connectionPages();
    QWidget* buildBottomNav();
    void buildTray();
    void onConnectClicked();
    void rebuildDrawerServers();
    void updateCurrentServer();
    void showDrawerProtocol(const QString& title);
    void layoutDrawer();
    void onDrawerSettled();
    QWidget* homeDrawer() const;
    void autoConnectOnLaunch(const QString& lastConfig);
    QString latencySuffix() const;
    // The handlers of the pipe client's signals.
    void onStatusUpdated(const QJsonObject& status);
    void onTunnelUp(const QString& info, int attempt);
    void onTunnelDown(int attempt);
    void onTunnelFailed(const QString& reason, int attempt);
    // The section's controller; not owned (bridge, settings, gallery).
    ConnectionController* connection = nullptr;

    // ==== Server provisioning and sharing: gui/provisioning/main-window-provisioning.cpp
    // Pages 13 (server set-up) and 18 (OpenVPN install options), the protocol
    // install request, management commands and the maintenance actions that the
    // server card's rows call. The server card and the share pages: below.
    QList<PageEntry> provisioningPages();
    QWidget* buildServerSetupPage();
    QWidget* buildOvpnInstallPage();
    // Page hooks: page 13's intro follows the pending request; leaving page 13
    // or 18 drops the request, so no later run takes a stale role.
    void showServerSetupHint();
    void leaveServerSetupPage();
    void leaveOvpnInstallPage();

    // A set-up run: Continue starts it (or cancels the running one); its
    // result is bound to the values it started with.
    void onSetupContinue();
    void onSetupLogLine(const QString& line, bool removal);
    void onSetupFailed(const QString& reason, int code);
    void onSetupSucceeded(const SetupRun& run, const QString& configJson);
    void resetSetupContinue();
    void tickSetupProgress();
    // Presses Continue from a 0 ms single shot (an install with stored credentials).
    void clickSetupContinue();
    static QStringList installSteps(bool removal);
    // A first or changed host key: the sheet with the fingerprints; `answer` runs once.
    // Returns the sheet's overlay.
    QFrame* showHostKeyQuestion(const HostKeyQuestion& question, std::function<void(bool)> answer);

    // Protocol installs and removals: the protocol sheet, the server card and
    // the mobile bridge call triggerProtocolInstall (a removal sets
    // pending.requestRemoval(id) first); page 19 calls openOvpnInstallPage.
    void triggerProtocolInstall(const QString& id);
    void openOvpnInstallPage();
    void selectOvpnTransport(const QString& transport);
    void startOvpnInstall();
    void showOvpnInstallSheet();
    // Fills page 13 from the server file, shows it and makes `next` the
    // pending request; presses Continue when the credentials are complete.
    void prefillSetupPage(const PendingSetup& next, const QJsonObject& profile);
    // A set-up result for another server file while a tunnel is up: the tunnel goes down first.
    void disconnectForServerChange();
    // The current server file's profile (empty when there is none).
    QJsonObject currentServerProfile();

    // Management commands on the current server, and the server card's rows.
    void sshExec(const QString& command, std::function<void(const QString&, bool)> done);
    ManagementSsh* managementClient();
    ServerMaintenance* serverMaintenance();
    void onScanServerClicked();
    void onUpdatePackagesClicked();
    void onRebootServerClicked();
    void onClearServerClicked();
    void doReboot();
    void pollUpgradeOnce();

    // ---- Sharing: gui/provisioning/main-window-sharing.cpp
    // Page 15, the server card: its refresh runs when it is shown and whenever
    // the current server or its protocols change.
    QWidget* buildServerCardPage();
    void refreshServerCardPage();
    void setUnderlineTab(int index);
    void onServerCardManagement(int action);
    void showServicesUnavailable();
    // Page 17, share: the source (server, protocols, format) refreshed when 17
    // or 22 is shown; the users view lists the stored share clients.
    QWidget* buildSharePage();
    void refreshShareSource();
    void refreshShareRows();
    void setUsersView(int view);
    void rebuildUsersList();
    QStringList shareableProtocols();                   // catalogue titles
    QStringList shareableFormats(const QString& proto); // format names
    void openShareServerPicker();
    void openShareProtocolPicker();
    void openShareFormatPicker();
    void runShare(int format, bool fullAccess);
    void showShareStatus(const QString& text, bool error);
    void revokeShareUser(const QString& name);
    // The client sheets of the users list.
    void openClientInfoSheet(const QString& name);
    void openClientRenameSheet(const QString& name);
    void askRevokeShareClient(const QString& name, bool separateUser);
    // Page 22, full access, and the share page's drawer that leads to it.
    QWidget* buildShareFullAccessPage();
    void openShareFullAccessDrawer();
    // Page 21, the share result: the content prepared last, its QR code fitted
    // to the viewport (the window's filter calls fitShareQr on every resize).
    QWidget* buildShareConnPage();
    void refreshShareConnPage();
    // The note above the result page's buttons (the mobile bridge reads it too).
    QString shareResultNote();
    void fitShareQr();
    void updateShareQr();
    void copyShareText(const QString& text);
    void openConfigTextSheet(const QString& title, const QString& text);
    void saveShareFile();
    // The shares (separate users, copies, full access) and their records.
    ShareSession* shareSession();
    ShareClientStore* shareClientStore();
    // The save dialog (caption, proposed path, filter) -> path; tests put their own in.
    std::function<QString(const QString&, const QString&, const QString&)> pickSaveFile;
    QString shareProto = QStringLiteral("awg");
    QStringList shareProtoTitles;
    int shareFormat = 0;
    QPointer<ServerCardPage> serverCardPage;
    QPointer<SharePage> sharePage;
    QPointer<ShareConnPage> shareConnPage;
    QPointer<ShareFullAccessPage> shareFullAccessPage;

    PendingSetup pending;
    QString ovpnInstallTransport = QStringLiteral("udp");
    // orvo-install.sh (beside the program when empty) and the SSH client of set-up runs.
    QString setupScriptPath;
    SshRunner::Client setupClient = SshRunner::Client::Auto;
    QPointer<ServerSetupPage> setupPage;
    QPointer<OvpnInstallPage> ovpnInstallPage;
    QPointer<SshRunner> setupRunner;
    QPointer<QLineEdit> setupAddressEdit;
    QPointer<QLineEdit> setupUserEdit;
    QPointer<QLineEdit> setupSecretEdit;
    QPointer<QPushButton> setupContinueButton;
    QPointer<QLabel> setupIntroLabel;
    QPointer<QLabel> setupActionLabel;
    QPointer<QLabel> setupProtocolLabel;
    QPointer<QWidget> secretEyeButton;
    QPointer<QLineEdit> ovpnPortEdit;
    QPointer<QFrame> ovpnPortField;
    QPointer<SegCell> ovpnUdpCell;
    QPointer<SegCell> ovpnTcpCell;
    // The server card's subtitle (its page fills it through serverCardSubtitle).
    QPointer<QLabel> cardSubtitle;
    QPointer<QWidget> serverCardStack;
    QPointer<QWidget> serverCardFade;
    QPointer<QWidget> shareQrViewport;
    QPointer<QWidget> shareQrFrame;
    QPointer<QWidget> renameSheetOverlay;
    QPointer<QWidget> renameSheetCard;

private:
    ManagementSsh* management = nullptr;
    ServerMaintenance* maintenance = nullptr;
    QPointer<QFrame> setupKeySheet;
    ShareSession* sharing = nullptr;
    ShareClientStore* shareClientRecords = nullptr;

public:
    // ==== Routing and preferences: gui/settings/main-window-settings.cpp ====
    // The pages are classes of gui/settings/pages; these members only build,
    // place and wire them.
    QList<PageEntry> preferencesPages();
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
    // The home page's split pill: its sheet, and its status line (splitStatusLabel).
    void showSplitDrawer();
    void updateSplitStatus();
    // The application split the pages edit and a connect sends: the connection controller's.
    OrvoSettings::AppSplitSettings* appSplitState();
    void loadNews();
    bool hasUnreadNews() const;
    void updateNewsBadge();
    void resetAllSettings();
    void onAboutCheckForUpdates();
    void onBuildTagClicked();
    void onConfigWebsiteClicked();
    PreferencePorts makePreferencePorts();

    // What the pages reach of the window; tests replace entries (dialogs, restart).
    PreferencePorts preferencePorts = makePreferencePorts();
    std::shared_ptr<NewsFeed> newsFeed = std::make_shared<NewsFeed>();
    int selectedNewsIndex = -1;
    // The home page's split status line; the home page sets it when it builds its pill.
    QPointer<QLabel> splitStatusLabel;
    QPointer<QLabel> newsBadgeLabel;
    // The Logging row's status on the application page; null until that page
    // exists (refreshLoggingPage rewrites it).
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

    // ==== Health monitoring: gui/monitoring/monitoring-section.h ============
    // Pages 33 to 36 over the probes, model and stores of the section's monitor.
    MonitoringSection* monitoringSection = nullptr;
    MonitoringSectionPorts monitoringPorts();
    // forwarders to MonitoringSection, for glue not yet in sections
    QList<PageEntry> monitoringPages();
    void probeLatency();
    void probeServersLatency();
    void probeServices();
    void resetHealthBaseline();
    // The all-servers latency probe (server file path -> ms, -1 unreachable).
    const QHash<QString, int>& serverLatencies() const;
    // The section's monitor; not owned (profiles, bridge).
    HealthMonitor* monitor = nullptr;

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
