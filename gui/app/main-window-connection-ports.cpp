// What connection control's section is given of the frame and the other
// sections: their operations, as lambdas.
#include "gui/app/mainwindow.h"

#include "gui/bridge/mobile-bridge.h"
#include "gui/connection/connection-section.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/profiles-section.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/status-dot.h"

// Builds the set of callbacks through which the connection section reaches the servers, the
// catalog and the other sections. Nearly all of it is lambdas that capture the window and look up
// a section's pointer when they run, so that pointer has to be set by the first call and not yet
// when the struct is filled. The two pointers at the top are the exception: they are taken here
// and now. Reads go out to profiles and monitoring, commands go to those two, settings and the
// shell, and state changes also reach the caption and the mobile bridge.
ConnectionPorts MainWindow::connectionPorts()
{
    ConnectionPorts ports;
    // The address of the window's own member: the ports must not be used after the window is gone.
    ports.servers = &servers;
    ports.catalog = catalog;
    ports.currentServerPath = [this] { return profilesSection->serverConfigPath(); };
    ports.serverFiles = [this] { return profilesSection->serverFiles(); };
    ports.profile = [this](const QString& path) { return profilesSection->configFromFile(path); };
    ports.currentServerName = [this] { return profilesSection->serverDisplayName(); };
    ports.fallbackServerName = [this](const QString& path) {
        return profilesSection->fallbackServerName(path);
    };
    ports.activeProtocolLabel = [this] { return profilesSection->activeProtocolLabel(); };
    ports.setActiveServer = [this](const QString& path) { profilesSection->setActiveServer(path); };
    ports.openProtocolSheet = [this] { profilesSection->openProtoSheet(); };
    ports.serverPlaneStored = [this] {
        profilesSection->refreshProtocolPage();
        profilesSection->refreshProtoSettingsPage();
    };
    ports.latencyMs = [this] { return monitoringSection->monitor->probes()->latencyMs(); };
    // Monitoring keeps a QMap while this port returns a QHash, so each path and its value is
    // copied over and the sorted order is lost.
    ports.serverLatencies = [this] {
        QHash<QString, int> out;
        const QMap<QString, int> latest = monitoringSection->monitor->probes()->serverLatency();
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    };
    ports.currentProbe = [this] { return monitoringSection->monitor->probes()->currentProbe(); };
    ports.probeServers = [this] { monitoringSection->probeServersLatency(); };
    ports.probeCurrent = [this] { monitoringSection->probeLatency(); };
    ports.makeSplitPill = [this] { return settingsSection->makeSplitPill(); };
    ports.tunnelStateShown = [this] { settingsSection->refreshKillSwitchPage(); };
    // Both the caption and its dot may be absent; the state is then dropped, not kept for later.
    ports.showCaptionDot = [this](bool on) {
        if (caption && caption->dot) caption->dot->setOn(on);
    };
    ports.createTray = [this] { shellSection->createTrayIcon(); };
    ports.addTrayActions = [this](const QList<QAction*>& actions) { shellSection->addTrayActions(actions); };
    ports.showTrayState = [this](const QString& tooltip, const QIcon& icon) {
        shellSection->showTrayState(tooltip, icon);
    };
    ports.notify = [this](const QString& title, const QString& text) {
        shellSection->trayNotification(title, text);
    };
    ports.stateChanged = [this] { emit mobileBridge()->mobileStateChanged(); };
    return ports;
}
