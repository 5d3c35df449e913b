// What the main service puts in place of a crashed tunnel daemon so nothing
// leaks until a restarted daemon is adopted: the DNS policy sweep, a kill
// switch of its own and blackhole routes. An interface so the recovery logic
// can be exercised without touching the machine.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>

// What the guard's kill switch lets through: the tunnel's server endpoint
// (with IPsec's protocols to it), and while the tunnel is up its interface.
struct CrashPermits
{
    QHostAddress server;
    quint16 port = 0;
    bool ipsec = false;
    quint64 tunnelLuid = 0; // while up; 0: the adapter named "ORVO"
};

class CrashGuard
{
public:
    virtual ~CrashGuard() = default;

    // Removes every NRPT rule whose comment begins with "ORVO:" on a thread of
    // its own, `attempts` tries `delayMs` apart; `log` receives each step on that thread.
    virtual void sweepDnsPolicy(int attempts, int delayMs, std::function<void(const QString&)> log) = 0;

    // While a tunnel is up: the kill switch with the running tunnel's adapter
    // permitted, redundant beside the daemon's own until the daemon dies.
    // Without `blockAll` it blocks nothing (the daemon's switch lets split
    // sites through, which this one must not stop). A switch in its crash
    // form for the same endpoint is widened in place. False with `error`
    // when the tunnel adapter is not there or the switch cannot be engaged.
    virtual bool armKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions, bool blockAll,
                               QString* error) = 0;
    // The crash form: blocks everything but the server endpoint and the DNS
    // exceptions (no tunnel interface). An armed switch is narrowed in one
    // transaction, so nothing passes between the two forms. True when
    // engaged, also when it already was.
    virtual bool engageKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions,
                                  QString* error) = 0;
    virtual void disengageKillSwitch() = 0;

    // The interface of the IPv4 default route with the lowest metric (the
    // first on a tie); false when there is none.
    virtual bool defaultRouteInterface(quint64* luid) = 0;
    // 0.0.0.0/1 and 128.0.0.0/1 through `nextHop` on `luid`; removal takes out
    // these and those a killed earlier run of the service left, and is
    // harmless when there are none.
    virtual bool addBlackholeRoutes(quint64 luid, const QString& nextHop, QString* error) = 0;
    virtual void removeBlackholeRoutes() = 0;

    // The host routes (/32, /128) that a tunnel daemon put toward these server
    // addresses and left when it died; how many were removed.
    virtual int removeServerHostRoutes(const QStringList& servers) = 0;
};
