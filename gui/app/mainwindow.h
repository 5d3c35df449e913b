// The interface's one window, the composition root: the frame (caption,
// close and change events, the frameless hint), the page stack with its
// navigation, the window-wide event filter and the subsystems' sections.
// Subsystems not in a section yet keep their members in the labelled blocks
// below, defined in their glue file gui/<sub>/main-window-<sub>.cpp. Pages are
// classes of their subsystems, registered by table (gui/widgets/page-entry.h);
// only glue files and gui/app include this header. Where each name lives:
// gui/app/README.md.
#pragma once

#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/settings-keys.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/pending-setup.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/preference-ports.h"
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
class ConnectionSection;
struct ConnectionPorts;
class ElideLabel;
class HealthMonitor;
class MonitoringSection;
struct MonitoringPorts;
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
class SettingsSection;
struct SettingsPorts;
class ShellSection;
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
class SheetCard;
class SheetDrag;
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

    // ==== The frame: gui/app/main-window-navigation.cpp, -events.cpp, -frame.cpp

    // Navigation. Every page change goes through showPage; push remembers the
    // page left for goBack.
    void showPage(int index, bool push);
    void showPage(OrvoUi::PageId page, bool push) { showPage(OrvoUi::pageIndex(page), push); }
    void goBack();
    // A page is built when first shown; this builds it now and returns it
    // (the placeholder when its section has none).
    QWidget* ensurePage(int index);
    QWidget* ensurePage(OrvoUi::PageId page) { return ensurePage(OrvoUi::pageIndex(page)); }
    bool pageBuilt(int index) const;
    // Ends the running cross-fade and indicator slide at once (screenshots, tests).
    void settleNavigation();
    // Every page of every subsystem, by index.
    QList<PageEntry> pageTable();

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
    void closeEvent(QCloseEvent* event) override; // into the tray, or out

private:
    // The constructor's steps, in its order.
    void buildSections();
    void readStartupFlags();
    void setUpWindow();
    void buildPages();
    void buildCaption();
    void wearScrollAreas(QWidget* root);
    void buildNavigation();
    void connectIpcSignals();
    void startTimers();
    QString chooseCurrentServer();
    void openStartPage();
    void startIpc();
    void armStartupShots(const QString& lastConfig);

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
    QList<bool> builtPages;           // by index: its build has run
    ApplicationLog* applicationLog = nullptr;
    ScrollGestures* scrollGestures = nullptr;
    SheetDrag* sheetDrag = nullptr;
    WindowFrameDrag frameDrag;

public:
    // ==== Client shell: gui/shell/shell-section*.cpp (ShellSection) ==========
    // The service link, the tray and quit, the log pages, diagnostics and the
    // update check. The pipe client and the quit flag stay with the frame.
    IpcClient ipc;
    // Asks for a file to save to (caption, proposed path, filter), empty when
    // cancelled; the platform's Save dialog while unset (logs and backups).
    std::function<QString(const QString&, const QString&, const QString&)> askSaveFileName;
    ShellSection* shellSection = nullptr;
    // Fills the section's ports (gui/app/main-window-shell-ports.cpp) and makes it.
    ShellSection* makeShellSection();
    // forwarders to ShellSection, for glue not yet in sections
    bool isRunningAsAdmin() const;
    void pickLanguage(const QString& code);
    void restartInterface(const QStringList& arguments, int quitDelayMs);
    void setAutostart(bool on);
    bool showStateNotification(const QString& title, const QString& body);
    void createTrayIcon();
    QPointer<QSystemTrayIcon>& trayIcon();
    QPointer<QMenu>& trayMenu();
    QPointer<QAction>& trayQuitAction();
    void realQuit();
    void setLoggingEnabled(bool on);
    void saveAllLogs();
    void clearLogs();
    void checkForUpdates(bool silent);
    QNetworkAccessManager* windowNetworkManager();

    // ==== UI toolkit: gui/widgets/main-window-widgets.cpp ====================
    // The toolkit's builders (gui/widgets) reach the window only through
    // `toolkit`; sections call them as free functions. These forward to them
    // for the glue that still calls them as window members.
    void showToast(const QString& text, int durationMs, bool error = false, bool accent = false);
    void showQuestion(const QString& text, int timeoutMs, std::function<void()> onYes,
                      std::function<void()> onNo);
    void closeSheet();
    void closeProtoSheet();
    void layoutProtoSheet();
    void layoutSheetOverlay();
    void openQuestionSheet(const QString& title, const QString& text, const QString& okLabel,
                           const QString& cancelLabel, std::function<void()> onOk, bool destructive = false,
                           bool singleButton = false);
    void openRadioSheet(const QString& title, const QList<QString>& options, int current,
                        double heightFraction, std::function<void(int)> onPick);
    void showInfoSheet();
    void wearFadeScrollBar(QScrollArea* area);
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

public:
    // ==== Connection control: gui/connection/connection-section.h ============
    // The home page with its drawer, the bar, the tray's connect actions, the
    // watchdog and the uptime clock; the section owns the ConnectionController.
    ConnectionSection* connectionSection = nullptr;
    ConnectionPorts connectionPorts();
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

    // ==== Health monitoring: gui/monitoring/monitoring-section.h ============
    // Pages 33 to 36 over the probes, model and stores of the section's monitor.
    MonitoringSection* monitoringSection = nullptr;
    MonitoringPorts monitoringPorts();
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
