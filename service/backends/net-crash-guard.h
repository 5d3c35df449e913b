// The crash guard of this machine: the service's own kill switch (key base
// 0x50000, beside the daemon backends' base 0), blackhole routes and the NRPT sweep.
#pragma once

#include "service/backends/crash-guard.h"
#include "service/net/kill-switch.h"
#include "service/net/route-manager.h"

class NetCrashGuard : public CrashGuard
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

private:
    bool engagedFor(const CrashPermits& permits) const;

    KillSwitch killSwitch;
    RouteManager routes;
};
