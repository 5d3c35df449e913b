// Connection control without widgets: the road from a connect or disconnect
// request to the control pipe, the application of the service's events and
// status answers, the status watchdog and failover. The window creates one,
// plugs its pipe client, service starter, question card, toasts and latency
// probes in as ports, forwards the pipe's signals to the slots below, and
// lets its pages and tray follow this object's signals.
//
// GUI thread only. The state the Parts keep in the window (the disconnect
// mark, the foreign-adapter skip, the tracker, the watchdog, the failover
// run) lives here; the tunnel flag and the attempt counter live in the
// shared InterfaceState, the current server in ServerStore.
#pragma once

#include "gui/base/interface-state.h"
#include "gui/base/settings-keys.h"
#include "gui/connection/connection-display.h"
#include "gui/connection/connection-ports.h"
#include "gui/connection/failover.h"
#include "gui/connection/status-tracker.h"
#include "gui/connection/status-view.h"
#include "gui/connection/status-watchdog.h"
#include "gui/profiles/server-store.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

class ConnectionController : public QObject, private FailoverHost
{
    Q_OBJECT
public:
    struct Ports
    {
        ControlSender* sender = nullptr;
        ServiceStarter* service = nullptr;
        QuestionAsker* questions = nullptr;
        ToastSink* toasts = nullptr;
        LatencyBook* latency = nullptr;         // optional
        const ConnectionClock* clock = nullptr; // the system clock when null
        std::function<QString()> foreignVpn;    // foreignVpnAdapter when empty
        std::function<bool(int)> portFree;      // loopbackPortFree when empty
    };

    static constexpr int kServicePollMs = 1000;
    static constexpr int kServiceWaitMs = 35000;
    static constexpr int kReconnectDelayMs = 1500;
    static constexpr int kQuestionTimeoutMs = 30000;

    // `store` and `state` are the window's; not owned. Loads the application
    // split from the settings store into `appSplit`.
    ConnectionController(ServerStore* store, InterfaceState* state, const Ports& ports,
                         QObject* parent = nullptr);

    // The application split as the window holds it; edited by the split
    // pages, written back to the store by every connect.
    OrvoSettings::AppSplitSettings appSplit;

    // Connect and disconnect.
    void onConnectClicked();
    void onDisconnectClicked();
    // The home page's connect control: disconnects while a tunnel is up,
    // else connects (also while the state shows connecting).
    void onConnectControlClicked();
    // Sends the kept failover candidate; true when the pipe took it.
    bool sendActivate() override;
    void autoConnectOnLaunch();
    // The profile as it is sent: plane overlay, preferences, SOCKS port.
    void mergeConnectionSettings(QJsonObject& profile);

    // The pipe's events and the watchdog's 5 s tick.
    void onTunnelUp();
    void onStatusUpdated(const QJsonObject& status);
    void applyStatus(const QJsonObject& status);
    void onStatusWatchdogTick();
    void onTunnelFailed(const QString& reason, int attempt);
    void onTunnelDown(int attempt);

    bool disconnecting() const { return disconnectMark; }
    const ConnectionDisplay& display() const { return shown; }
    const StatusTracker& status() const { return tracker; }
    const StatusWatchdog& watchdog() const { return dog; }
    const Failover& failover() const { return run; }
    // The view of the last applied status, traffic included.
    const StatusView& lastView() const { return view; }
    // The uptime tile's text while a tunnel is up and its clock runs; empty
    // when the tile is to be left alone.
    QString currentUptime() const;

signals:
    // MainWindow::appendLog and bootLog.
    void logLine(const QString& line);
    void bootLogLine(const QString& line);
    // The connection state was recomputed (display().state()).
    void connectCircleStyled(int state);
    // No server yet: open the add-connection page.
    void addConnectionWanted();
    // A status was applied: home page, drawer head, tray, kill-switch page.
    void statusApplied(const StatusView& view);
    // The tunnel went up or down and the user wants to hear of it.
    void stateNotification(const QString& title, const QString& text);
    // Failover made another server file current: rebuild the drawer.
    void currentServerMoved(const QString& path);
    // A failover candidate came up and its plane was stored in its file.
    void serverPlaneStored(const QString& path, const QString& plane);
    void mobileStateChanged();

private:
    bool currentServerMissing(const QString& path);
    void startServiceAndWait();
    void onServiceStartPoll(QTimer* poll);
    bool askAboutForeignVpn();
    void onForeignVpnDeclined();
    bool loadForConnect(const QString& path, QJsonObject* profile);
    void storeMergedProfile(const QString& path, const QJsonObject& profile);
    void failPipeDead();
    void styleConnectCircle(bool connected, bool connecting);
    void applyConnected();
    void finalizeTunnelUp();
    void storeFailoverPlane(const QString& path, const QString& plane);
    void showToast(const QString& text, int durationMs, bool error);
    QString notRespondingText() const;

    // FailoverHost
    int currentAttempt() const override;
    bool tunnelConnected() const override;
    QDateTime tunnelUpSince() const override;
    QJsonObject lastStatus() const override;
    QString activeConfigPath() const override;
    bool failoverEnabled() const override;
    QDateTime now() const override;
    QStringList serverFiles() const override;
    bool serverFileExists(const QString& path) const override;
    QJsonObject serverProfile(const QString& path) const override;
    int serverOrderKey(const QString& path) const override;
    bool serverWentDark(const QString& path) const override;
    QString nameForServer(const QString& path, const QJsonObject& profile) const override;
    void mergeSettings(QJsonObject& profile) override;
    void log(const QString& line) override;
    void toast(const QString& text, int durationMs, bool error) override;
    void applyDown() override;
    void makeCurrent(const QString& path) override;
    void probeServersLatency() override;
    void retryLater(int delayMs) override;

    ServerStore* store;
    InterfaceState* state;
    Ports ports;
    ConnectionClock systemClock;
    bool skipForeignCheck = false;
    bool disconnectMark = false;
    ConnectionDisplay shown;
    StatusTracker tracker;
    StatusWatchdog dog;
    StatusView view;
    Failover run;
};
