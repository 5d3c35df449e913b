/*
 * Stands in for the tunnel service and the crash protection, so that tests can script their
 * behaviour and read back what was asked of them. FakeTunnelService runs a real TunnelEventServer
 * on top of a ScriptedTunnel inside the test process. RecordingCrashGuard changes nothing on the
 * host: it writes its calls as text into one list, whose order tests can compare, and keeps flags
 * for what would be in force.
 */
#include "tests/service/backends/fake-tunnel-daemon.h"

#include <QTest>

#include <thread>

bool FakeTunnelService::installAndStart(const QString& configPath, QString* error, bool retry)
{
    Q_UNUSED(error);
    Q_UNUSED(retry);
    // Counted before the outcome is decided, so failed starts are included. A failure is reported
    // through the log and the return value, and error stays untouched.
    ++starts;
    lastConfigPath = configPath;
    if (!startSucceeds) {
        if (log) log(QStringLiteral("StartService failed (error 1058)"));
        return false;
    }
    state = stateAfterStart;
    if (launchOnStart) launch();
    if (log) log(QStringLiteral("tunnel service started"));
    return true;
}

void FakeTunnelService::stopAndDelete()
{
    ++stopDeletes;
    // The server holds a plain pointer to the tunnel and so has to go first.
    server.reset();
    tunnel.reset();
    state = State::Missing;
}

void FakeTunnelService::launch()
{
    // Removes the old server before the next line destroys the tunnel it points to, which matters
    // when a launch follows another without a stop.
    server.reset();
    tunnel = std::make_unique<ScriptedTunnel>();
    tunnel->permits = permits;
    server = std::make_unique<OrvoService::TunnelEventServer>(tunnel.get());
    QString error;
    // On failure this macro returns from launch() alone; installAndStart would carry on and still
    // report success.
    QVERIFY2(server->listen(&error), qPrintable(error));
    if (connectOnLaunch) emit tunnel->connected(QStringLiteral("server-key"));
}

// Leaves state as it was, unlike stopAndDelete, so the service still appears to be in its last
// state although nothing answers any more.
void FakeTunnelService::crash()
{
    server.reset();
    tunnel.reset();
}

void RecordingCrashGuard::sweepDnsPolicy(int attempts, int delayMs, std::function<void(const QString&)> log)
{
    // For example, 3 attempts with a delay of 500 are recorded as "sweep 3x500".
    calls << QStringLiteral("sweep %1x%2").arg(attempts).arg(delayMs);
    // Like the real sweep: its report comes from a thread of its own, later.
    std::thread([log] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Runs on the other thread after the call has returned, which is why log is captured as a
        // copy; whatever it refers to has to live that long.
        log(QStringLiteral("NRPT sweep: 0 rules left"));
    }).detach();
}

namespace {

// "<server>:<port>", with " ipsec" and " on <luid>" when they are set.
QString permitsText(const CrashPermits& p, bool withLuid)
{
    return QStringLiteral("%1:%2%3%4")
        .arg(p.server.toString())
        .arg(p.port)
        .arg(p.ipsec ? QStringLiteral(" ipsec") : QString())
        .arg(withLuid && p.tunnelLuid ? QStringLiteral(" on %1").arg(p.tunnelLuid) : QString());
}

} // namespace

bool RecordingCrashGuard::armKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions,
                                        bool blockAll, QString* error)
{
    calls << QStringLiteral("arm %1 %2 %3")
                 .arg(permitsText(permits, true), dnsExceptions.join(','),
                      blockAll ? QStringLiteral("blocking") : QStringLiteral("relaxed"));
    // A missing adapter takes precedence over the scripted error. An empty text means success, and
    // it is also copied to error, which clears an older message.
    const QString failure = hasTunnelAdapter ? killSwitchError : QStringLiteral("no tunnel adapter");
    if (error) *error = failure;
    if (!failure.isEmpty()) return false;
    killSwitchEngaged = killSwitchArmed = true;
    return true;
}

bool RecordingCrashGuard::engageKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions,
                                           QString* error)
{
    // Recorded without the luid, and no adapter is required here, in contrast to armKillSwitch.
    calls << QStringLiteral("engage %1 %2").arg(permitsText(permits, false), dnsExceptions.join(','));
    if (error) *error = killSwitchError;
    if (!killSwitchError.isEmpty()) return false;
    killSwitchEngaged = true;
    // Engaging ends the armed state, whereas a failed call returns earlier and leaves both flags
    // as they were.
    killSwitchArmed = false;
    return true;
}

void RecordingCrashGuard::disengageKillSwitch()
{
    calls << QStringLiteral("disengage");
    killSwitchEngaged = killSwitchArmed = false;
}

bool RecordingCrashGuard::defaultRouteInterface(quint64* luid)
{
    *luid = 7;
    // The luid is filled in even when the result is false, so callers have to go by the return
    // value.
    return hasDefaultRoute;
}

bool RecordingCrashGuard::addBlackholeRoutes(quint64 luid, const QString& nextHop, QString* error)
{
    Q_UNUSED(error);
    calls << QStringLiteral("blackhole %1 via %2").arg(luid).arg(nextHop);
    blackholeInstalled = true;
    return true;
}

void RecordingCrashGuard::removeBlackholeRoutes()
{
    calls << QStringLiteral("unblackhole");
    blackholeInstalled = false;
}

int RecordingCrashGuard::removeServerHostRoutes(const QStringList& servers)
{
    // Notes how many stops had happened by then, so a test can tell whether the routes were
    // removed before or after the service was stopped; -1 means that no counter was attached.
    calls << QStringLiteral("unroute %1 after %2 stops")
                 .arg(servers.join(','))
                 .arg(stopDeletes ? *stopDeletes : -1);
    return 0;
}
