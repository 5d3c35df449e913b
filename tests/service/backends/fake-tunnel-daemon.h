// Stand-ins for the tunnel daemon service and the crash guard: the "daemon"
// is a real event server over a scripted backend in this process, so the
// relay is exercised through the real pipe.
#pragma once

#include "service/backends/crash-guard.h"
#include "service/backends/tunnel-event-server.h"
#include "service/backends/tunnel-service-control.h"
#include "service/core/vpn-backend.h"

#include <QStringList>

#include <memory>

// A daemon backend whose signals the test fires.
class ScriptedTunnel : public VpnBackend
{
public:
    void activate(const OrvoProto::InterfaceConfig&) override {}
    void deactivate() override {}
    QJsonObject status() override { return {{"connected", true}, {"rxBytes", rx}, {"txBytes", tx}}; }
    QString logs() override { return {}; }
    void cleanLogs() override {}
    TunnelPermits tunnelPermits() override { return permits; }
    TunnelPermits permits; // none: a daemon backend of the WireGuard family
    double rx = 1500;
    double tx = 700;
};

class FakeTunnelService : public TunnelServiceControl
{
public:
    bool installAndStart(const QString& configPath, QString* error, bool retry) override;
    void stopAndDelete() override;
    State queryState() override { return state; }

    // A daemon process comes up: its event server listens, its backend is
    // told to connect when `connectOnLaunch` is set.
    void launch();
    // The daemon process dies: its pipe closes, the service stays registered.
    void crash();

    bool startSucceeds = true;
    bool launchOnStart = true;
    bool connectOnLaunch = true;
    State stateAfterStart = State::Other;
    State state = State::Missing;
    TunnelPermits permits; // what each launched daemon's backend reports
    int starts = 0;
    int stopDeletes = 0;
    QString lastConfigPath;
    std::unique_ptr<ScriptedTunnel> tunnel;
    std::unique_ptr<OrvoService::TunnelEventServer> server;
};

// Records every call as one line.
class RecordingCrashGuard : public CrashGuard
{
public:
    void sweepDnsPolicy(int attempts, int delayMs, std::function<void(const QString&)> log) override;
    bool armKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions, bool blockAll,
                       QString* error) override;
    bool engageKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions,
                          QString* error) override;
    void disengageKillSwitch() override;
    bool defaultRouteInterface(quint64* luid) override;
    bool addBlackholeRoutes(quint64 luid, const QString& nextHop, QString* error) override;
    void removeBlackholeRoutes() override;
    int removeServerHostRoutes(const QStringList& servers) override;

    bool hasDefaultRoute = true;
    bool hasTunnelAdapter = true;
    QString killSwitchError;
    QStringList calls;
    // What is in place now.
    bool killSwitchEngaged = false;
    bool killSwitchArmed = false; // engaged in the form that permits the tunnel
    // The service's stop-and-delete count, for the order of the route removal.
    const int* stopDeletes = nullptr;
    bool blackholeInstalled = false;
};
