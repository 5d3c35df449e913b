// Connection control's section: the home page (page 0) with its server
// drawer, the bottom bar and the tray's Connect and Disconnect, wired to the
// ConnectionController, whose ports are filled here (the pipe client, the
// service control, the question card, the toasts and the latency probes the
// monitoring part lends). The servers are the profiles part's.
#include "gui/connection/connection-section.h"

#include "gui/base/connection-state.h"
#include "gui/base/formatters.h"
#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/process-state.h"
#include "gui/base/service-control.h"
#include "gui/base/text-translation.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/pages/brand-icon.h"
#include "gui/connection/pages/home-page.h"
#include "gui/connection/pages/nav-bar.h"
#include "gui/connection/pages/server-drawer.h"
#include "gui/connection/server-labels.h"
#include "gui/connection/status-view.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/server-catalog.h"
#include "gui/profiles/server-store.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/page-navigation.h"
#include "gui/shell/pages/window-helpers.h"
#include "gui/shell/system-service-control.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/toasts.h"
#include "gui/widgets/visible-timer.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QLabel>
#include <QTimer>

using P = OrvoUi::PageId;

namespace {

// What the controller reaches of the frame: the pipe, the service control,
// the question card and the toasts; the latency probes through the section's ports.
class ControllerPorts : public QObject,
                        public ControlSender,
                        public ServiceStarter,
                        public QuestionAsker,
                        public ToastSink,
                        public LatencyBook
{
public:
    ControllerPorts(const SectionContext& context, const ConnectionSection::Ports& ports, QObject* parent)
        : QObject(parent), context(context), ports(ports)
    {
    }

    bool pipeConnected() const override { return context.ipc->isConnected(); }
    void sendActivate(const QJsonObject& profile, int attempt) override
    {
        context.ipc->sendActivate(profile, attempt);
    }
    void sendDeactivate() override { context.ipc->deactivate(); }
    void requestStatus() override { context.ipc->requestStatus(); }

    // A service that answers on the pipe runs, also a console one the
    // service manager knows nothing of (the portable start).
    bool serviceRunning() override { return context.ipc->isConnected() || serviceControl().serviceRunning(); }
    bool startService() override { return serviceControl().startService(); }
    void startElevated() override { context.ipc->runasInstallStart(); }

    void ask(const QString& text, int timeoutMs, std::function<void()> yes, std::function<void()> no) override
    {
        ::showQuestion(*context.toolkit, text, timeoutMs, std::move(yes), std::move(no));
    }
    void showToast(const QString& text, int durationMs, bool error) override
    {
        ::showToast(*context.toolkit, text, durationMs, error, false);
    }

    // The probes are the monitoring part's, made after this one: reached at each call.
    QHash<QString, int> serverLatencies() const override { return ports.serverLatencies(); }
    CurrentServerProbe currentProbe() const override { return ports.currentProbe(); }
    void probeServers() override { ports.probeServers(); }
    void probeCurrent() override { ports.probeCurrent(); }

private:
    SectionContext context;
    ConnectionSection::Ports ports;
};

} // namespace

ConnectionSection::ConnectionSection(const SectionContext& context, Ports ports, QObject* parent)
    : QObject(parent), context(context), ports(std::move(ports))
{
    connection = makeConnectionController();
    statusWatchdogTimer = new QTimer(this);
    statusWatchdogTimer->setInterval(5000);
    connect(statusWatchdogTimer, &QTimer::timeout, this, &ConnectionSection::onStatusWatchdogTick);
    // The uptime clock ticks only while the window is on screen.
    auto* uptime = new VisibleTimer(1000, context.window);
    connect(uptime, &QTimer::timeout, this, &ConnectionSection::tickUptime);
    uptime->setWanted(true);
    uptimeTimer = uptime;
    // The drawer and the current server's line follow the catalogue.
    connect(this->ports.catalog, &ServerCatalog::changed, this, &ConnectionSection::onServersChanged);
}

QList<PageEntry> ConnectionSection::pages()
{
    return {{P::Home, [this] { return buildMainPage(); }}};
}

// ---- the controller and its ports --------------------------------------------------

ConnectionController* ConnectionSection::makeConnectionController()
{
    auto* wiring = new ControllerPorts(context, ports, this);
    ConnectionController::Ports wired;
    wired.sender = wiring;
    wired.service = wiring;
    wired.questions = wiring;
    wired.toasts = wiring;
    wired.latency = wiring;
    auto* made = new ConnectionController(ports.servers, context.state, wired, this);
    connect(made, &ConnectionController::logLine, this,
            [this](const QString& line) { context.appendLog(line); });
    connect(made, &ConnectionController::bootLogLine, this, [](const QString& line) { bootLog(line); });
    connect(made, &ConnectionController::connectCircleStyled, this, &ConnectionSection::styleConnectCircle);
    connect(made, &ConnectionController::addConnectionWanted, this,
            [this] { context.showPage(P::AddConnection, true); });
    connect(made, &ConnectionController::statusApplied, this, &ConnectionSection::showAppliedStatus);
    connect(made, &ConnectionController::stateNotification, this,
            [this](const QString& title, const QString& text) { ports.notify(title, text); });
    // The lists follow the catalogue; the protocol pages read the file again.
    connect(made, &ConnectionController::serverPlaneStored, this, [this] { ports.serverPlaneStored(); });
    connect(made, &ConnectionController::mobileStateChanged, this, [this] { ports.stateChanged(); });
    return made;
}

// A change made while refreshing runs the refresh again afterwards.
void ConnectionSection::onServersChanged()
{
    serversPending = true;
    if (serversRefreshing) return;
    serversRefreshing = true;
    while (serversPending) {
        serversPending = false;
        rebuildDrawerServers();
        updateCurrentServer();
    }
    serversRefreshing = false;
}

// ---- connect and disconnect -----------------------------------------------------

void ConnectionSection::onConnectClicked()
{
    connection->onConnectClicked();
}

void ConnectionSection::onDisconnectClicked()
{
    connection->onDisconnectClicked();
}

void ConnectionSection::onConnectControlClicked()
{
    connection->onConnectControlClicked();
}

void ConnectionSection::autoConnectOnLaunch()
{
    connection->autoConnectOnLaunch();
}

// ---- the pipe's events and the timers ---------------------------------------------

void ConnectionSection::onStatusUpdated(const QJsonObject& status)
{
    connection->onStatusUpdated(status);
}

void ConnectionSection::onTunnelUp()
{
    connection->onTunnelUp();
}

void ConnectionSection::onTunnelDown(int attempt)
{
    connection->onTunnelDown(attempt);
}

void ConnectionSection::onTunnelFailed(const QString& reason, int attempt)
{
    connection->onTunnelFailed(reason, attempt);
}

void ConnectionSection::startStatusWatchdog()
{
    statusWatchdogTimer->start();
}

void ConnectionSection::onStatusWatchdogTick()
{
    connection->onStatusWatchdogTick();
}

void ConnectionSection::tickUptime()
{
    if (!homePage) return;
    const QString text = connection->currentUptime();
    if (!text.isEmpty()) homePage->setUptime(text);
}

// ---- the home page ------------------------------------------------------------------

QWidget* ConnectionSection::buildMainPage()
{
    homePage = new HomePage(OrvoUi::clusterVariantValue());
    homePage->onConnectControl = [this] { onConnectControlClicked(); };
    ServerDrawer* drawer = homePage->drawer();
    drawer->onPick = [this](const QString& path) { ports.setActiveServer(path); };
    drawer->onGear = [this](const QString& path) {
        ports.setActiveServer(path);
        context.showPage(P::ServerCard, true);
    };
    drawer->onProtocol = [this] { ports.openProtocolSheet(); };
    drawer->onSettled = [this] { onDrawerSettled(); };
    drawer->setProtocolLabel(ports.activeProtocolLabel());
    homeDrawer = drawer;
    homeProtocolLabel = drawer->protocolButtonLabel();
    homeTopPlate = homePage->statusPanel();
    connectOrb = homePage->connectOrb();
    // The routing pages' split pill: its line is theirs to keep current.
    if (QWidget* pill = ports.makeSplitPill()) homePage->placeSplitPill(pill);
    // As the start page it fades in; built behind another page, nobody would see that.
    if (!context.currentPage || context.currentPage() == OrvoUi::pageIndex(P::Home)) fadeInHome();
    showKnownState();
    return homePage;
}

void ConnectionSection::showKnownState()
{
    rebuildDrawerServers();
    showCurrentServer();
    if (lastCircleState) styleConnectCircle(*lastCircleState);
    if (lastStatusView) showStatusOnHome(*lastStatusView);
}

// The status panel and the orb fade in after start-up.
void ConnectionSection::fadeInHome()
{
    const std::pair<QWidget*, int> fades[] = {{homeTopPlate, 80}, {connectOrb, 180}};
    for (const auto& [widget, delay] : fades) {
        if (!widget) continue;
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0);
        widget->setGraphicsEffect(effect);
        QTimer::singleShot(delay, widget, [widget, effect] { fadeInWidget(widget, effect); });
    }
}

// The state the controller computed, on the page, the orb and the caption dot.
void ConnectionSection::styleConnectCircle(int shown)
{
    lastCircleState = shown;
    ports.showCaptionDot(shown == kConnected);
    if (!homePage) return;
    homePage->showState(shown);
    tickUptime();
    const QString word = homePage->statusWord()->text();
    if (word == shownStateWord) return;
    shownStateWord = word;
    bootLog(QStringLiteral("home: %1").arg(word));
}

void ConnectionSection::showAppliedStatus(const StatusView& view)
{
    lastStatusView = view;
    if (homePage) {
        if (!view.connected) updateCurrentServer();
        showStatusOnHome(view);
    }
    ports.showTrayState(view.trayTooltip, brandIcon());
    if (trayConnectAction) trayConnectAction->setEnabled(view.connectEnabled());
    if (trayDisconnectAction) trayDisconnectAction->setEnabled(view.disconnectEnabled());
    ports.tunnelStateShown(); // the kill-switch page locks or unlocks with the tunnel, once built
}

void ConnectionSection::showStatusOnHome(const StatusView& view)
{
    if (!view.connected) {
        homePage->setTelemetry(QString());
        return;
    }
    const QJsonObject profile = ports.profile(ports.currentServerPath());
    ServerDrawer* drawer = homePage->drawer();
    drawer->setServerName(ports.currentServerName());
    drawer->setSubtitle(liveSubtitle(ports.activeProtocolLabel(), profile, view.server, ports.latencyMs()));
    homePage->setTelemetry(
        view.hasTraffic
            ? QStringLiteral("↓ %1    ↑ %2").arg(formatBytes(view.received), formatBytes(view.sent))
            : QString());
    if (view.hasTraffic) homePage->setTraffic(view.received, view.sent);
    tickUptime(); // the service's start of the tunnel may be older than this window
}

QString ConnectionSection::latencySuffix() const
{
    return ::latencySuffix(context.state->tunnelConnected(), ports.latencyMs());
}

void ConnectionSection::updateCurrentServer()
{
    // What the bridge's state view shows of the current server changes with it.
    ports.stateChanged();
    if (homePage && showCurrentServer()) ports.probeCurrent();
}

bool ConnectionSection::showCurrentServer()
{
    const QJsonObject profile = ports.profile(ports.currentServerPath());
    const QString address = profile.value(QStringLiteral("serverIpv4AddrIn")).toString();
    ServerDrawer* drawer = homePage->drawer();
    if (address.isEmpty()) {
        drawer->setServerName(QStringLiteral("ORVO"));
        drawer->setSubtitle(t("no active tunnel", "нет активного туннеля"));
    } else {
        drawer->setServerName(ports.currentServerName());
        drawer->setSubtitle(serverSubtitle(ports.activeProtocolLabel(), profile,
                                           context.state->tunnelConnected(), ports.latencyMs()));
    }
    drawer->setProtocolLabel(protoTitle(protocolOf(profile)));
    drawer->setCurrentRowTexts(ports.currentServerName(), address);
    return !address.isEmpty();
}

// ---- the drawer ----------------------------------------------------------------------

void ConnectionSection::rebuildDrawerServers()
{
    if (homePage) homePage->drawer()->setServers([this] { return drawerServers(); });
}

QList<DrawerServer> ConnectionSection::drawerServers() const
{
    const QString current = ports.currentServerPath();
    QList<DrawerServer> rows;
    for (const QString& path : ports.serverFiles()) {
        const QJsonObject profile = ports.profile(path);
        DrawerServer row;
        row.path = path;
        row.address = profile.value(QStringLiteral("serverIpv4AddrIn")).toString();
        row.name = explicitServerName(profile);
        if (row.name.isEmpty())
            row.name = row.address.isEmpty() ? QStringLiteral("ORVO") : ports.fallbackServerName(path);
        row.current = path == current;
        rows << row;
    }
    return rows;
}

void ConnectionSection::showDrawerProtocol(const QString& title)
{
    if (homeProtocolLabel) homeProtocolLabel->setText(title);
}

void ConnectionSection::animateDrawer(bool expand)
{
    if (homePage) homePage->drawer()->animateDrawer(expand);
}

void ConnectionSection::layoutDrawer()
{
    if (homePage) homePage->drawer()->layoutDrawer();
}

void ConnectionSection::onDrawerSettled()
{
    layoutDrawer();
}

// ---- the bar and the tray --------------------------------------------------------------

NavBar* ConnectionSection::buildBottomNav()
{
    std::array<int, NavBar::kTabs> pagesOf{};
    std::array<int, NavBar::kTabs> iconsOf{};
    for (int i = 0; i < NavBar::kTabs; ++i) {
        pagesOf[i] = kNavButtonPages[i];
        iconsOf[i] = kNavButtonIcons[i];
    }
    auto* bar = new NavBar(pagesOf, iconsOf, !OrvoUi::simpleModeOn(), context.window);
    bar->onTab = [this](int page) { context.showPage(static_cast<P>(page), true); };
    return bar;
}

void ConnectionSection::buildTray()
{
    context.window->setWindowIcon(brandIcon());
    ports.createTray();
    trayConnectAction = new QAction(t("Connect", "Подключить"), this);
    trayDisconnectAction = new QAction(t("Disconnect", "Отключить"), this);
    trayDisconnectAction->setEnabled(false);
    connect(trayConnectAction, &QAction::triggered, this, &ConnectionSection::onConnectClicked);
    connect(trayDisconnectAction, &QAction::triggered, this, &ConnectionSection::onDisconnectClicked);
    // Show, separator, Connect, Disconnect, separator, Quit.
    ports.addTrayActions({trayConnectAction, trayDisconnectAction});
    ports.showTrayState(trayTooltip(false, QString(), QString()), brandIcon());
}
