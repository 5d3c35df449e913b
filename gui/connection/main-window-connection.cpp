// Connection control's part of the main window: the home page (page 0) with
// its server drawer, the bottom bar and the tray's Connect and Disconnect,
// wired to the ConnectionController, whose ports the window fills here (the
// pipe client, the service control, the question card, the toasts and the
// latency probes of `monitor`). The servers are the profiles part's
// (`servers`, setActiveServer, openProtoSheet). Built into orvo-gui.
#include "gui/app/mainwindow.h"

#include "gui/base/connection-state.h"
#include "gui/base/formatters.h"
#include "gui/base/process-state.h"
#include "gui/base/service-control.h"
#include "gui/base/text-translation.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/pages/brand-icon.h"
#include "gui/connection/pages/home-page.h"
#include "gui/connection/pages/nav-bar.h"
#include "gui/connection/pages/server-drawer.h"
#include "gui/connection/server-labels.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/latency-probes.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/system-service-control.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-indicator.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/status-dot.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTimer>

using P = OrvoUi::PageId;

namespace {

// What the controller reaches of the window: the pipe, the service control,
// the question card, the toasts and the latency probes.
class WindowPorts : public QObject,
                    public ControlSender,
                    public ServiceStarter,
                    public QuestionAsker,
                    public ToastSink,
                    public LatencyBook
{
public:
    // The window is the QObject parent and so frees this object; nothing here deletes it.
    WindowPorts(MainWindow* window) : QObject(window), window(window) {}

    bool pipeConnected() const override { return window->ipc.isConnected(); }
    void sendActivate(const QJsonObject& profile, int attempt) override
    {
        window->ipc.sendActivate(profile, attempt);
    }
    void sendDeactivate() override { window->ipc.deactivate(); }
    void requestStatus() override { window->ipc.requestStatus(); }

    // A service that answers on the pipe runs, also a console one the
    // service manager knows nothing of (the portable start).
    bool serviceRunning() override { return window->ipc.isConnected() || serviceControl().serviceRunning(); }
    bool startService() override { return serviceControl().startService(); }
    void startElevated() override { window->ipc.runasInstallStart(); }

    void ask(const QString& text, int timeoutMs, std::function<void()> yes, std::function<void()> no) override
    {
        // Both callbacks are moved on, so they must not be used here after this call.
        window->showQuestion(text, timeoutMs, std::move(yes), std::move(no));
    }
    void showToast(const QString& text, int durationMs, bool error) override
    {
        window->showToast(text, durationMs, error);
    }

    // Copies the probes' map into the hash the port promises. The result is a snapshot: later
    // probes do not change it, so the caller has to ask again for newer figures.
    QHash<QString, int> serverLatencies() const override
    {
        QHash<QString, int> out;
        const QMap<QString, int> latest = probes()->serverLatency();
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
    CurrentServerProbe currentProbe() const override { return probes()->currentProbe(); }
    void probeServers() override { probes()->probeServersLatency(); }
    void probeCurrent() override { probes()->probeLatency(); }

private:
    // `monitor` is made after the controller: read at each call.
    LatencyProbes* probes() const { return window->monitor->probes(); }
    MainWindow* window;
};

} // namespace

QList<PageEntry> MainWindow::connectionPages()
{
    // The entry carries a builder, not a widget. Until it runs there is no home page, which is why
    // the methods below test homePage before they use it.
    return {{P::Home, [this] { return buildMainPage(); }}};
}

// ---- the controller and its ports --------------------------------------------------

ConnectionController* MainWindow::makeConnectionController()
{
    // One object fills all five ports, so the controller sees five narrow interfaces while the
    // calls end at the same window.
    auto* ports = new WindowPorts(this);
    ConnectionController::Ports wired;
    wired.sender = ports;
    wired.service = ports;
    wired.questions = ports;
    wired.toasts = ports;
    // This port goes through `monitor` without a null test, so the controller must not use it
    // before the window has made its monitor.
    wired.latency = ports;
    // The controller gets the address of `servers`, not a copy, so that member has to stay valid
    // for as long as the controller uses it.
    auto* made = new ConnectionController(&servers, state, wired, this);
    connect(made, &ConnectionController::logLine, this, &MainWindow::appendLog);
    connect(made, &ConnectionController::bootLogLine, this, [](const QString& line) { bootLog(line); });
    connect(made, &ConnectionController::connectCircleStyled, this, &MainWindow::styleConnectCircle);
    connect(made, &ConnectionController::addConnectionWanted, this,
            [this] { showPage(P::AddConnection, true); });
    // Status takes a round trip: the pipe's event enters through onStatusUpdated, the controller
    // works it out, and the resulting view comes back to the window through this signal.
    connect(made, &ConnectionController::statusApplied, this, &MainWindow::showAppliedStatus);
    connect(made, &ConnectionController::stateNotification, this,
            [this](const QString& title, const QString& text) {
                // Without a tray icon the notification is dropped; no toast takes its place here.
                if (trayIcon) showStateNotification(title, text);
            });
    // The lists follow the catalogue; the protocol pages read the file again.
    connect(made, &ConnectionController::serverPlaneStored, this, [this] {
        refreshProtocolPage();
        refreshProtoSettingsPage();
    });
    return made;
}

// ---- connect and disconnect -----------------------------------------------------

void MainWindow::onConnectClicked()
{
    // The slots from here to onStatusWatchdogTick only forward. Decisions about the connection
    // belong in the controller, so the page, the tray and the pipe all meet the same rules.
    connection->onConnectClicked();
}

void MainWindow::onDisconnectClicked()
{
    connection->onDisconnectClicked();
}

void MainWindow::onConnectControlClicked()
{
    connection->onConnectControlClicked();
}

void MainWindow::autoConnectOnLaunch(const QString&)
{
    // The string argument is ignored: the controller is asked without it.
    connection->autoConnectOnLaunch();
}

// ---- the pipe's events and the timers ---------------------------------------------

void MainWindow::onStatusUpdated(const QJsonObject& status)
{
    connection->onStatusUpdated(status);
}

void MainWindow::onTunnelUp(const QString&, int)
{
    // Both arguments are dropped here, whereas the down and failed events below hand their attempt
    // number on to the controller.
    connection->onTunnelUp();
}

void MainWindow::onTunnelDown(int attempt)
{
    connection->onTunnelDown(attempt);
}

void MainWindow::onTunnelFailed(const QString& reason, int attempt)
{
    connection->onTunnelFailed(reason, attempt);
}

void MainWindow::onStatusWatchdogTick()
{
    connection->onStatusWatchdogTick();
}

// Runs from the styling and status methods as well as on its own. An empty uptime leaves the
// page's last text in place instead of blanking it.
void MainWindow::tickUptime()
{
    if (!homePage) return;
    const QString text = connection->currentUptime();
    if (!text.isEmpty()) homePage->setUptime(text);
}

// ---- the home page ------------------------------------------------------------------

QWidget* MainWindow::buildMainPage()
{
    homePage = new HomePage(OrvoUi::clusterVariantValue());
    // The page and the drawer report through plain function members, not signals, so an action
    // does nothing in the window until it is assigned here.
    homePage->onConnectControl = [this] { onConnectControlClicked(); };
    ServerDrawer* drawer = homePage->drawer();
    drawer->onPick = [this](const QString& path) { setActiveServer(path); };
    drawer->onGear = [this](const QString& path) {
        // The server is made active before its card opens, because the page call carries no path
        // to say which server is meant.
        setActiveServer(path);
        showPage(P::ServerCard, true);
    };
    drawer->onProtocol = [this] { openProtoSheet(); };
    drawer->onSettled = [this] { onDrawerSettled(); };
    drawer->setProtocolLabel(activeProtocolLabel());
    // These members are borrowed pointers into the page's own widgets. They are valid only while
    // the page lives and must be set again if it is ever rebuilt.
    homeDrawer = drawer;
    homeProtocolLabel = drawer->protocolButtonLabel();
    homeTopPlate = homePage->statusPanel();
    connectOrb = homePage->connectOrb();
    // The routing pages' split pill: its line is theirs to keep current.
    homePage->placeSplitPill(makeSplitPill());
    return homePage;
}

// The state the controller computed, on the page, the orb and the caption dot.
void MainWindow::styleConnectCircle(int shown)
{
    if (!homePage) return;
    // Has to come before the word is read below, since the log line is meant to carry the word of
    // the new state.
    homePage->showState(shown);
    if (caption && caption->dot) {
        // The dot is lit for kConnected alone; a state on the way there leaves it off.
        caption->dot->setOn(shown == kConnected);
    }
    tickUptime();
    const QString word = homePage->statusWord()->text();
    // Styling may run many times for one state. Only a changed word is logged, so three calls with
    // the same word add one line at most.
    if (word == shownStateWord) return;
    shownStateWord = word;
    bootLog(QStringLiteral("home: %1").arg(word));
}

// Spreads one status over the page, the tray and the kill switch page. Page and tray are tested
// separately, so the tray stays current even when the home page has not been built.
void MainWindow::showAppliedStatus(const StatusView& view)
{
    if (homePage) {
        if (view.connected) {
            // The connected branch writes the drawer texts itself, because the subtitle needs the
            // server named in the status. The other branch leaves them to updateCurrentServer,
            // which knows only the profile file.
            const QJsonObject profile = configFromFile(serverConfigPath());
            ServerDrawer* drawer = homePage->drawer();
            drawer->setServerName(serverDisplayName());
            drawer->setSubtitle(
                liveSubtitle(activeProtocolLabel(), profile, view.server, monitor->probes()->latencyMs()));
            // A status without traffic figures clears the line, so old numbers do not stay on
            // show; the traffic call below is skipped in that case.
            homePage->setTelemetry(
                view.hasTraffic
                    ? QStringLiteral("↓ %1    ↑ %2").arg(formatBytes(view.received), formatBytes(view.sent))
                    : QString());
            if (view.hasTraffic) homePage->setTraffic(view.received, view.sent);
            tickUptime(); // the service's start of the tunnel may be older than this window
        } else {
            updateCurrentServer();
            // The call above does not touch the telemetry, so the figures of the ended tunnel are
            // cleared here.
            homePage->setTelemetry(QString());
        }
    }
    if (trayIcon) {
        trayIcon->setToolTip(view.trayTooltip);
        trayIcon->setIcon(brandIcon());
    }
    // The view decides both actions, which replaces the state buildTray gave them.
    if (trayConnectAction) trayConnectAction->setEnabled(view.connectEnabled());
    if (trayDisconnectAction) trayDisconnectAction->setEnabled(view.disconnectEnabled());
    refreshKillSwitchPage(); // locks or unlocks with the tunnel, once built
}

QString MainWindow::latencySuffix() const
{
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes no arguments, and the call would not compile.
    return ::latencySuffix(state->tunnelConnected(), monitor->probes()->latencyMs());
}

// Rewrites the drawer from the active profile file, which is read afresh at each call, so an
// edited profile shows up without any cache to reset.
void MainWindow::updateCurrentServer()
{
    // What the bridge's state view shows of the current server changes with it.
    emit mobileBridge()->mobileStateChanged();
    // The signal above is sent before this test, so the bridge hears of the change even when there
    // is no home page.
    if (!homePage) return;
    const QJsonObject profile = configFromFile(serverConfigPath());
    const QString address = profile.value(QStringLiteral("serverIpv4AddrIn")).toString();
    ServerDrawer* drawer = homePage->drawer();
    // A profile without an address counts as no server: the drawer shows the neutral texts and no
    // probe is started.
    if (address.isEmpty()) {
        drawer->setServerName(QStringLiteral("ORVO"));
        drawer->setSubtitle(t("no active tunnel", "нет активного туннеля"));
    } else {
        drawer->setServerName(serverDisplayName());
        drawer->setSubtitle(serverSubtitle(activeProtocolLabel(), profile, state->tunnelConnected(),
                                           monitor->probes()->latencyMs()));
        // Asks for a new measurement after the subtitle was written with the last known one. A
        // status that is not connected comes through here too, so it also asks for a probe.
        probeLatency();
    }
    // Runs in both cases. With no address the current row gets an empty second text, which removes
    // the one of the server shown before.
    drawer->setProtocolLabel(protoTitle(protocolOf(profile)));
    drawer->setCurrentRowTexts(serverDisplayName(), address);
}

// ---- the drawer ----------------------------------------------------------------------

void MainWindow::rebuildDrawerServers()
{
    // The rows are built from scratch out of the profile files, so nothing is lost by returning
    // early: a later call picks up whatever has changed.
    if (!homePage) return;
    const QString current = serverConfigPath();
    QList<DrawerServer> rows;
    for (const QString& path : serverFiles()) {
        const QJsonObject profile = configFromFile(path);
        DrawerServer row;
        row.path = path;
        row.address = profile.value(QStringLiteral("serverIpv4AddrIn")).toString();
        row.name = explicitServerName(profile);
        // A name set in the profile wins. Without one, a profile with an address takes the
        // fallback made from its path, and one without an address becomes "ORVO".
        if (row.name.isEmpty())
            row.name = row.address.isEmpty() ? QStringLiteral("ORVO") : fallbackServerName(path);
        // Plain text comparison: the listed path and the active one must be spelled alike, or no
        // row is marked as current.
        row.current = path == current;
        rows << row;
    }
    homePage->drawer()->setServers(rows);
}

void MainWindow::animateDrawer(bool expand)
{
    // Before the page exists the request is dropped, not kept for later.
    if (homePage) homePage->drawer()->animateDrawer(expand);
}

void MainWindow::layoutDrawer()
{
    if (homePage) homePage->drawer()->layoutDrawer();
}

void MainWindow::onDrawerSettled()
{
    // Lays the drawer out once more when its movement has ended.
    layoutDrawer();
}

// ---- the bar and the tray --------------------------------------------------------------

QWidget* MainWindow::buildBottomNav()
{
    // The bar takes fixed arrays of kTabs entries, so the window's page and icon tables must have
    // at least that many.
    std::array<int, NavBar::kTabs> pagesOf{};
    std::array<int, NavBar::kTabs> iconsOf{};
    for (int i = 0; i < NavBar::kTabs; ++i) {
        pagesOf[i] = kNavButtonPages[i];
        iconsOf[i] = kNavButtonIcons[i];
    }
    auto* bar = new NavBar(pagesOf, iconsOf, !OrvoUi::simpleModeOn(), this);
    // The callback is given a page number, not the position of the tab, so it can go straight to
    // showPage.
    bar->onTab = [this](int page) { showPage(page, true); };
    for (int i = 0; i < kNavButtonCount; ++i)
        navButtons[i] = bar->tab(i);
    navIndicator = bar->indicator();
    return bar;
}

void MainWindow::buildTray()
{
    setWindowIcon(brandIcon());
    // Must come first: trayMenu, trayQuitAction and trayIcon are used below without a test.
    createTrayIcon();
    trayConnectAction = new QAction(t("Connect", "Подключить"), this);
    trayDisconnectAction = new QAction(t("Disconnect", "Отключить"), this);
    // Nothing is known to be connected yet, so Disconnect waits for the first applied status to
    // enable it.
    trayDisconnectAction->setEnabled(false);
    connect(trayConnectAction, &QAction::triggered, this, &MainWindow::onConnectClicked);
    connect(trayDisconnectAction, &QAction::triggered, this, &MainWindow::onDisconnectClicked);
    // Show, separator, Connect, Disconnect, separator, Quit.
    trayMenu->insertActions(trayQuitAction, {trayConnectAction, trayDisconnectAction});
    // An insert names the action it goes before, so Connect has to be in the menu by now.
    trayMenu->insertSeparator(trayConnectAction);
    trayMenu->insertSeparator(trayQuitAction);
    trayIcon->setIcon(brandIcon());
    // A starting text for the unconnected state; showAppliedStatus replaces it with the view's
    // own.
    trayIcon->setToolTip(trayTooltip(false, QString(), QString()));
}
