// What the main service puts in place of a crashed tunnel daemon so nothing
// leaks until a restarted daemon is adopted: the DNS policy sweep, a kill
// switch of its own and blackhole routes. An interface so the recovery logic
// can be exercised without touching the machine.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>

class CrashGuard
{
public:
    virtual ~CrashGuard() = default;

    // Removes every NRPT rule whose comment begins with "ORVO:" on a thread of
    // its own, `attempts` tries `delayMs` apart; `log` receives each step on that thread.
    virtual void sweepDnsPolicy(int attempts, int delayMs, std::function<void(const QString&)> log) = 0;

    // Blocks everything but the server endpoint and the DNS exceptions (no
    // tunnel interface). True when engaged, also when it already was.
    virtual bool engageKillSwitch(const QHostAddress& server, quint16 port, const QStringList& dnsExceptions,
                                  QString* error) = 0;
    virtual void disengageKillSwitch() = 0;

    // The interface of the IPv4 default route with the lowest metric (the
    // first on a tie); false when there is none.
    virtual bool defaultRouteInterface(quint64* luid) = 0;
    // 0.0.0.0/1 and 128.0.0.0/1 through `nextHop` on `luid`; removal takes out
    // only what was installed and is harmless when nothing was.
    virtual bool addBlackholeRoutes(quint64 luid, const QString& nextHop, QString* error) = 0;
    virtual void removeBlackholeRoutes() = 0;
};
