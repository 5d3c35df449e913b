// What connection control's section reaches of the other parts, as calls on
// the window's members, and the window's forwarders to the section for the
// glue that is not in a section yet.
#include "gui/app/mainwindow.h"

#include "gui/shell/shell-section.h"

#include "gui/connection/connection-section.h"
#include "gui/connection/pages/nav-bar.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-indicator.h"
#include "gui/widgets/status-dot.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

ConnectionPorts MainWindow::connectionPorts()
{
    ConnectionPorts ports;
    ports.servers = &servers;
    ports.catalog = catalog;
    ports.currentServerPath = [this] { return serverConfigPath(); };
    ports.serverFiles = [this] { return serverFiles(); };
    ports.profile = [this](const QString& path) { return configFromFile(path); };
    ports.currentServerName = [this] { return serverDisplayName(); };
    ports.fallbackServerName = [this](const QString& path) { return fallbackServerName(path); };
    ports.activeProtocolLabel = [this] { return activeProtocolLabel(); };
    ports.setActiveServer = [this](const QString& path) { setActiveServer(path); };
    ports.openProtocolSheet = [this] { openProtoSheet(); };
    ports.serverPlaneStored = [this] {
        refreshProtocolPage();
        refreshProtoSettingsPage();
    };
    ports.latencyMs = [this] { return monitor->probes()->latencyMs(); };
    ports.serverLatencies = [this] {
        QHash<QString, int> out;
        const QMap<QString, int> latest = monitor->probes()->serverLatency();
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    };
    ports.currentProbe = [this] { return monitor->probes()->currentProbe(); };
    ports.probeServers = [this] { probeServersLatency(); };
    ports.probeCurrent = [this] { probeLatency(); };
    ports.makeSplitPill = [this] { return makeSplitPill(); };
    ports.tunnelStateShown = [this] { refreshKillSwitchPage(); };
    ports.showCaptionDot = [this](bool on) {
        if (caption && caption->dot) caption->dot->setOn(on);
    };
    ports.createTray = [this] { createTrayIcon(); };
    ports.addTrayActions = [this](const QList<QAction*>& actions) {
        if (!shellSection->trayMenu || actions.isEmpty()) return;
        shellSection->trayMenu->insertActions(shellSection->trayQuitAction, actions);
        shellSection->trayMenu->insertSeparator(actions.first());
        shellSection->trayMenu->insertSeparator(shellSection->trayQuitAction);
    };
    ports.showTrayState = [this](const QString& tooltip, const QIcon& icon) {
        if (!shellSection->trayIcon) return;
        shellSection->trayIcon->setToolTip(tooltip);
        shellSection->trayIcon->setIcon(icon);
    };
    ports.notify = [this](const QString& title, const QString& text) {
        if (shellSection->trayIcon) showStateNotification(title, text);
    };
    ports.stateChanged = [this] { emit mobileBridge()->mobileStateChanged(); };
    return ports;
}

// ---- forwarders to ConnectionSection -----------------------------------------------

QList<PageEntry> MainWindow::connectionPages()
{
    return connectionSection->pages();
}

QWidget* MainWindow::buildBottomNav()
{
    NavBar* bar = connectionSection->buildBottomNav();
    for (int i = 0; i < kNavButtonCount; ++i)
        navButtons[i] = bar->tab(i);
    navIndicator = bar->indicator();
    return bar;
}

void MainWindow::buildTray()
{
    connectionSection->buildTray();
}

void MainWindow::onConnectClicked()
{
    connectionSection->onConnectClicked();
}

void MainWindow::rebuildDrawerServers()
{
    connectionSection->rebuildDrawerServers();
}

void MainWindow::updateCurrentServer()
{
    connectionSection->updateCurrentServer();
}

void MainWindow::showDrawerProtocol(const QString& title)
{
    connectionSection->showDrawerProtocol(title);
}

void MainWindow::layoutDrawer()
{
    connectionSection->layoutDrawer();
}

void MainWindow::onDrawerSettled()
{
    connectionSection->onDrawerSettled();
}

QWidget* MainWindow::homeDrawer() const
{
    return connectionSection->homeDrawer;
}

void MainWindow::autoConnectOnLaunch(const QString&)
{
    connectionSection->autoConnectOnLaunch();
}

QString MainWindow::latencySuffix() const
{
    return connectionSection->latencySuffix();
}

void MainWindow::onStatusUpdated(const QJsonObject& status)
{
    connectionSection->onStatusUpdated(status);
}

void MainWindow::onTunnelUp(const QString&, int)
{
    connectionSection->onTunnelUp();
}

void MainWindow::onTunnelDown(int attempt)
{
    connectionSection->onTunnelDown(attempt);
}

void MainWindow::onTunnelFailed(const QString& reason, int attempt)
{
    connectionSection->onTunnelFailed(reason, attempt);
}
