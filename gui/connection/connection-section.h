// Connection control's part of the interface: the home page (page 0) with its
// server drawer, the bottom bar, the tray's Connect and Disconnect, the
// status watchdog and the uptime clock, over the ConnectionController it
// owns. The servers, the latency probes, the split pill, the tray icon and
// the caption are other parts': it reaches them through its ports.
#pragma once

#include "gui/base/page-id.h"
#include "gui/connection/connection-ports.h"
#include "gui/connection/status-view.h"
#include "gui/widgets/section-context.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct DrawerServer;
struct PageEntry;
class ConnectionController;
class HomePage;
class NavBar;
class QAction;
class QIcon;
class QLabel;
class QTimer;
class QWidget;
class ServerCatalog;
class ServerStore;

// What the section needs of the other parts (a struct of its own, so the
// window's header can name it without this one).
struct ConnectionPorts
{
    // The window's servers; not owned. The section follows the catalogue's changes.
    ServerStore* servers = nullptr;
    ServerCatalog* catalog = nullptr;
    // The profiles part: the current server as every page shows it.
    std::function<QString()> currentServerPath;
    std::function<QStringList()> serverFiles;
    std::function<QJsonObject(const QString& path)> profile;
    std::function<QString()> currentServerName;
    std::function<QString(const QString& path)> fallbackServerName;
    std::function<QString()> activeProtocolLabel;
    std::function<void(const QString& path)> setActiveServer;
    std::function<void()> openProtocolSheet;
    // A failover candidate's plane went into its file: the protocol pages read it again.
    std::function<void()> serverPlaneStored;
    // The monitoring part's probes.
    std::function<int()> latencyMs;
    std::function<QHash<QString, int>()> serverLatencies;
    std::function<CurrentServerProbe()> currentProbe;
    std::function<void()> probeServers;
    std::function<void()> probeCurrent;
    // The routing pages' split pill for the home page; its status line stays theirs.
    std::function<QWidget*()> makeSplitPill;
    // The kill-switch page locks or unlocks with the tunnel.
    std::function<void()> tunnelStateShown;
    // The frame: the caption's dot, the tray icon and its menu, notifications.
    std::function<void(bool on)> showCaptionDot;
    std::function<void()> createTray;
    std::function<void(const QList<QAction*>& actions)> addTrayActions;
    std::function<void(const QString& tooltip, const QIcon& icon)> showTrayState;
    std::function<void(const QString& title, const QString& text)> notify;
    // What the bridge's state view shows changed.
    std::function<void()> stateChanged;
};

class ConnectionSection : public QObject
{
    Q_OBJECT
public:
    using Ports = ConnectionPorts;

    ConnectionSection(const SectionContext& context, Ports ports, QObject* parent);

    QList<PageEntry> pages();
    QWidget* buildMainPage();
    // The bar with the frame's navigation buttons; the frame places it and lights its tabs.
    NavBar* buildBottomNav();
    void buildTray();
    // The watchdog's 5 s tick runs once the service link is started.
    void startStatusWatchdog();

    void onConnectClicked();
    void onDisconnectClicked();
    // The home page's connect control: disconnect while a tunnel is up, else connect.
    void onConnectControlClicked();
    void autoConnectOnLaunch();
    // The handlers of the pipe client's signals.
    void onStatusUpdated(const QJsonObject& status);
    void onTunnelUp();
    void onTunnelDown(int attempt);
    void onTunnelFailed(const QString& reason, int attempt);
    void onStatusWatchdogTick();
    void tickUptime();

    void styleConnectCircle(int state);
    void showAppliedStatus(const StatusView& view);
    // The drawer reads its rows when it opens (every server's profile).
    void rebuildDrawerServers();
    void updateCurrentServer();
    // The drawer's protocol button.
    void showDrawerProtocol(const QString& title);
    void animateDrawer(bool expand);
    void layoutDrawer();
    void onDrawerSettled();
    QString latencySuffix() const;

    // The connect road, status application, watchdog and failover.
    ConnectionController* connection = nullptr;
    QPointer<HomePage> homePage;
    QPointer<QWidget> homeDrawer;
    QPointer<QWidget> homeTopPlate;
    QPointer<QWidget> connectOrb;
    QPointer<QAction> trayConnectAction;
    QPointer<QAction> trayDisconnectAction;
    QTimer* statusWatchdogTimer = nullptr;
    QTimer* uptimeTimer = nullptr;
    QString shownStateWord;
    QPointer<QLabel> homeProtocolLabel; // the drawer's protocol button

private:
    QList<DrawerServer> drawerServers() const;
    ConnectionController* makeConnectionController();
    void onServersChanged();
    void fadeInHome();
    // A home page built after start-up shows what came before it.
    void showKnownState();
    // The current server on the home page's drawer; false when it has no address.
    bool showCurrentServer();
    void showStatusOnHome(const StatusView& view);

    // What was last shown, for a home page built after it.
    std::optional<int> lastCircleState;
    std::optional<StatusView> lastStatusView;
    SectionContext context;
    Ports ports;
    bool serversPending = false;
    bool serversRefreshing = false;
};
