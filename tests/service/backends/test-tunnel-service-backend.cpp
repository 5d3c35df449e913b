// The main service's relay and crash recovery, against an in-process daemon
// (a real event server on the real pipe), a scripted service control and a
// recording crash guard, with short delays. One case runs a server as
// another user and needs root; it skips otherwise.
#include "platform/local-pipe.h"
#include "service/backends/crash-guard.h"
#include "service/backends/tunnel-config-file.h"
#include "service/backends/tunnel-event-server.h"
#include "service/backends/tunnel-service-backend.h"
#include "tests/service/backends/fake-tunnel-daemon.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

using State = TunnelServiceControl::State;

namespace {

// Many waits below are sums over these fields, such as readoptMs + giveUpMs + 1000, so they follow
// a changed delay. A few are fixed, such as the 150 ms in startFailures and the 200 ms in
// serviceEndsBeforePipeConnects, and must be checked by hand when a value here grows.
constexpr TunnelServiceBackend::Timings kFast{50, 300, 200, 900};

// The kill switch is left at its default here, and tests such as connectAndCrash count on that
// default being on. Gateway and DNS exception are set because the expected blackhole, arm and
// engage calls spell them out. The IPv6 server stays unset.
OrvoProto::InterfaceConfig profile(int attempt = 5)
{
    OrvoProto::InterfaceConfig c;
    c.attempt = attempt;
    c.privateKey = QStringLiteral("private-key");
    c.serverPublicKey = QStringLiteral("server-key");
    c.serverPort = 51820;
    c.deviceIpv4Address = QStringLiteral("10.8.0.2/32");
    c.serverIpv4AddrIn = QStringLiteral("192.0.2.1");
    c.serverIpv4Gateway = QStringLiteral("192.0.2.254");
    c.killSwitchDnsExceptions = QStringList{QStringLiteral("192.0.2.53")};
    return c;
}

// Each emitted signal with the attempt the backend reported at that moment.
struct EventLog
{
    // Attach the log right after make(): signals emitted inside the backend's constructor are not
    // seen. The attempt is read while the signal is being delivered, which matters for a refused
    // activation: it logs "failure 1 @12" although attempt() answers 5 again afterwards.
    explicit EventLog(TunnelServiceBackend* b)
    {
        QObject::connect(b, &VpnBackend::connected, &context, [this, b](const QString& key) {
            events << QStringLiteral("connected %1 @%2").arg(key).arg(b->attempt());
        });
        QObject::connect(b, &VpnBackend::disconnected, &context,
                         [this, b] { events << QStringLiteral("disconnected @%1").arg(b->attempt()); });
        QObject::connect(b, &VpnBackend::backendFailure, &context, [this, b](int code) {
            events << QStringLiteral("failure %1 @%2").arg(code).arg(b->attempt());
        });
    }
    // Returns at once if the event is already in the list, so it cannot wait for a repeat. Tests
    // that need a second "connected" or "disconnected" poll events.count(...) == 2 instead.
    bool waitFor(const QString& event, int ms = 3000)
    {
        return QTest::qWaitFor([&] { return events.contains(event); }, ms);
    }
    QStringList events;
    // Declared after events, so it is destroyed first and the lambdas, which hold this, are cut
    // off before the list goes. The log is a local of the test, while the backend lives on until
    // cleanup().
    QObject context; // the connections end with the log
};

// A substring search over the whole log text: it proves that a line was written at some time since
// the start or the last cleanLogs(), not when or how often.
bool logHas(TunnelServiceBackend* b, const QString& text)
{
    return b->logs().contains(text);
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so a row begins
// with a new folder and no backend. A function ending in _data fills the table for the function of
// the same name.
class TestTunnelServiceBackend : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void relaysConnectedStatsAndDeactivates();
    void secondActivateGetsCodeOneWithItsAttempt();
    void startFailures_data();
    void startFailures();
    void serviceEndsBeforePipeConnects_data();
    void serviceEndsBeforePipeConnects();
    void relayedFailureRollsBack();
    void crashIsGuardedAndReadopted_data();
    void crashIsGuardedAndReadopted();
    void killSwitchArmedWhileUp_data();
    void killSwitchArmedWhileUp();
    void daemonPermitsGuardOutsidePrograms_data();
    void daemonPermitsGuardOutsidePrograms();
    void giveUpKeepsBlackholeAndRemovesService();
    void giveUpNotLostWhileRetrying();
    void deactivateDuringCrashWindowStopsRecovery();
    void failedStartAfterCrashReleasesGuard_data();
    void failedStartAfterCrashReleasesGuard();
    void deactivateLeavesNoGuard_data();
    void deactivateLeavesNoGuard();
    void nothingToReadoptRemovesService();
    void ipsecServerInAnyFormIsSwept();
    void idleDeactivateAndCleanLogs();
    void tunnelOfAnEarlierRunAdopted();
    void tunnelOfAnEarlierRunRemoved_data();
    void tunnelOfAnEarlierRunRemoved();
    void idleDeactivateStopsAStrayDaemon();
    void sweepLinesReachTheRingOnlyWhileAlive();
    void serverOfAnotherUserIsNotBelieved();

private:
    // `beforeStart` runs once the stand-ins exist, before the backend starts.
    TunnelServiceBackend* make(TunnelServiceBackend::Timings t = kFast,
                               const std::function<void()>& beforeStart = {});
    // Up, then the daemon dies: the crash guard is in place.
    void connectAndCrash(TunnelServiceBackend* b, EventLog* log, int attempt);

    // Declared before the backend, so even without cleanup() the folder would outlive it.
    std::unique_ptr<QTemporaryDir> dir;
    FakeTunnelService* service = nullptr;
    RecordingCrashGuard* guard = nullptr;
    std::unique_ptr<TunnelServiceBackend> backend;
};

void TestTunnelServiceBackend::init()
{
    // Replacing the pointer deletes the previous row's folder. Some tests point ORVO_PROGRAMDATA
    // at a plain file and do not restore it, so the next row depends on the folders being set up
    // again here.
    dir = std::make_unique<QTemporaryDir>();
    OrvoTest::isolateFolders(*dir);
}

void TestTunnelServiceBackend::cleanup()
{
    // The backend's destructor still does work, a last DNS sweep among it, so it has to go while
    // this row's folder exists and not when the next init() replaces it.
    backend.reset();
}

TunnelServiceBackend* TestTunnelServiceBackend::make(TunnelServiceBackend::Timings t,
                                                     const std::function<void()>& beforeStart)
{
    auto s = std::make_unique<FakeTunnelService>();
    auto g = std::make_unique<RecordingCrashGuard>();
    service = s.get();
    guard = g.get();
    // Lets the guard note how many stop-and-delete calls had been made when it was asked to remove
    // a route. A record such as "unroute ..., after 1 stops" thus proves an order across two
    // separate objects.
    guard->stopDeletes = &service->stopDeletes;
    // The constructor already decides about a tunnel service it finds: tunnelOfAnEarlierRunRemoved
    // sees stopDeletes at 1 as soon as make() returns. Setting the state after construction would
    // be too late.
    if (beforeStart) beforeStart();
    backend = std::make_unique<TunnelServiceBackend>(std::move(s), std::move(g), t);
    return backend.get();
}

void TestTunnelServiceBackend::relaysConnectedStatsAndDeactivates()
{
    TunnelServiceBackend* b = make();
    EventLog log(b);
    b->activate(profile(5));
    // No wait here: the file is written and the service started before activate() returns. The
    // connection itself comes later, through the event loop.
    QVERIFY(QFile::exists(OrvoService::TunnelConfigFile::path()));
    QCOMPARE(service->lastConfigPath, OrvoService::TunnelConfigFile::path());
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @5")));
    QJsonObject s = b->status();
    QCOMPARE(s.value("connected"), QJsonValue(true));
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("tunnelService").toString(), QStringLiteral("ORVOWGTunnel$ORVO"));
    QCOMPARE(s.value("backend").toString(), QStringLiteral("awg"));
    QCOMPARE(s.value("server").toString(), QStringLiteral("192.0.2.1"));
    QCOMPARE(s.value("pubkey").toString(), QStringLiteral("server-key"));
    // The counts arrive in a separate stats event after "connected", so they are polled. The next
    // line can read txBytes without a wait because both come with the same report.
    QVERIFY(QTest::qWaitFor([&] { return b->status().value("rxBytes").toDouble() == 1500; }, 2500));
    QCOMPARE(b->status().value("txBytes").toDouble(), 700.0);
    // Stats are relayed into status() but must not leave a line in the log, unlike the other
    // events.
    QVERIFY(!logHas(b, QStringLiteral("tunnel event: stats")));
    QVERIFY(logHas(b, QStringLiteral("tunnel event pipe connected")));

    b->deactivate();
    // Read without a wait, so deactivate() has to emit "disconnected" before it returns.
    QCOMPARE(log.events.last(), QStringLiteral("disconnected @5"));
    QCOMPARE(service->stopDeletes, 1);
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));
    // Compares the whole object, so a server, key or byte count left over from the ended tunnel
    // would fail the test.
    QCOMPARE(b->status(),
             (QJsonObject{
                 {"connected", false}, {"state", "disconnected"}, {"tunnelService", "ORVOWGTunnel$ORVO"}}));
    QVERIFY(guard->calls.contains(QStringLiteral("sweep 3x1000")));
    // The route goes after the service is removed. In the opposite order the record would say
    // "after 0 stops".
    QVERIFY(guard->calls.contains(QStringLiteral("unroute 192.0.2.1, after 1 stops")));
    // A plain search for "engage" would also hit "disengage". Joined with bars, "|engage" matches
    // a call that starts with the word, and the "unblackhole" made at start guarantees that such a
    // call would have a bar in front of it.
    QVERIFY(!guard->calls.join(QLatin1Char('|')).contains(QLatin1String("|engage")));
}

void TestTunnelServiceBackend::secondActivateGetsCodeOneWithItsAttempt()
{
    TunnelServiceBackend* b = make();
    EventLog log(b);
    b->activate(profile(5));
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @5")));
    OrvoProto::InterfaceConfig other = profile(12);
    other.serverIpv4AddrIn = QStringLiteral("192.0.2.77");
    b->activate(other);
    // The refused request reports its own number, 12, so its sender can tell the failure from one
    // of the running tunnel. Right afterwards attempt() is 5 again, and the server, checked below,
    // is still that of the first profile.
    QCOMPARE(log.events.last(), QStringLiteral("failure 1 @12"));
    QCOMPARE(b->attempt(), 5);
    QCOMPARE(service->starts, 1);
    QCOMPARE(b->status().value("server").toString(), QStringLiteral("192.0.2.1"));
    QVERIFY(logHas(b, QStringLiteral("activate ignored: already active")));
}

void TestTunnelServiceBackend::startFailures_data()
{
    QTest::addColumn<bool>("configWritable");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("configuration not written") << false << 701 << "cannot write tunnel config: ";
    QTest::newRow("service not started") << true << 603 << "StartService failed (error 1058)";
}

void TestTunnelServiceBackend::startFailures()
{
    QFETCH(bool, configWritable);
    QFETCH(int, code);
    QFETCH(QString, logLine);
    if (!configWritable) {
        // A plain file stands where the data folder should be, so nothing can be created beneath
        // it. Unlike removed write permission, this also stops root, under whom the suite may run.
        QFile blocker(dir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("ORVO_PROGRAMDATA", QFile::encodeName(blocker.fileName()));
    }
    TunnelServiceBackend* b = make();
    // Set for both rows, yet in the first it has no effect: the configuration fails before the
    // service is touched, hence the expected 0 starts there and 1 in the other row.
    service->startSucceeds = false;
    EventLog log(b);
    b->activate(profile(8));
    // The full list is compared: a start that fails gives one failure and no "disconnected",
    // whereas a failure after the service has started is followed by one.
    QCOMPARE(log.events, QStringList{QStringLiteral("failure %1 @8").arg(code)});
    QVERIFY2(logHas(b, logLine), qPrintable(b->logs()));
    QCOMPARE(service->starts, configWritable ? 1 : 0);
    QCOMPARE(b->status().value("state").toString(), QStringLiteral("disconnected"));
    QTest::qWait(150);
    QCOMPARE(log.events.size(), 1); // no pipe checks run for a tunnel that never started
}

void TestTunnelServiceBackend::serviceEndsBeforePipeConnects_data()
{
    QTest::addColumn<int>("after");
    // The states travel as int and are cast back in the test, so the enum need not be registered
    // with Qt's meta-type system to serve as a data column.
    QTest::newRow("service stopped") << int(State::Stopped);
    QTest::newRow("service gone") << int(State::Missing);
}

void TestTunnelServiceBackend::serviceEndsBeforePipeConnects()
{
    QFETCH(int, after);
    TunnelServiceBackend* b = make();
    // The service counts as started but no daemon opens the pipe. State::Other is neither stopped
    // nor missing, which the backend has to take as "still coming up".
    service->launchOnStart = false;
    service->stateAfterStart = State::Other;
    EventLog log(b);
    b->activate(profile(3));
    QTest::qWait(200);
    QVERIFY(log.events.isEmpty()); // still starting: keeps trying the pipe
    QCOMPARE(b->status().value("state").toString(), QStringLiteral("handshaking"));
    service->state = State(after);
    // The short limit shows that the end is noticed by the regular checks and not by some long
    // connection timeout.
    QVERIFY(log.waitFor(QStringLiteral("disconnected @3"), 500));
    // The order is part of the contract: first the failure with its code, then "disconnected".
    QCOMPARE(log.events, (QStringList{QStringLiteral("failure 701 @3"), QStringLiteral("disconnected @3")}));
    QVERIFY(logHas(b, QStringLiteral("tunnel service stopped before it connected — backend failure 701")));
    // Also expected in the row where the service is already gone: the rollback does not skip the
    // removal on account of the state.
    QCOMPARE(service->stopDeletes, 1);
}

void TestTunnelServiceBackend::relayedFailureRollsBack()
{
    TunnelServiceBackend* b = make();
    // The daemon opens its pipe but does not announce "connected", which leaves the backend in the
    // handshake, where this failure has to be handled.
    service->connectOnLaunch = false;
    EventLog log(b);
    b->activate(profile(4));
    // The failure is emitted once the backend is on the pipe, so that there is a reader for it.
    QVERIFY(QTest::qWaitFor([&] { return logHas(b, QStringLiteral("tunnel event pipe connected")); }, 3000));
    emit service->tunnel->backendFailure(700);
    QVERIFY(log.waitFor(QStringLiteral("disconnected @4")));
    QCOMPARE(log.events, (QStringList{QStringLiteral("failure 700 @4"), QStringLiteral("disconnected @4")}));
    QVERIFY(logHas(b, QStringLiteral("backend failure 700 — rolling tunnel service back")));
    QCOMPARE(service->stopDeletes, 1);
    // A failure the daemon reports is an orderly end, not a crash, so the crash guard must stay
    // out of it.
    QVERIFY(!guard->calls.join(QLatin1Char('|')).contains(QLatin1String("|engage")));
}

// The two lists together hold the exact guard calls after the crash, in order. A missing gateway
// or default route drops the blackhole from the first list, but the re-adoption still calls
// "unblackhole"; a kill switch that is off drops "engage" and turns the later "arm" into
// "disengage".
void TestTunnelServiceBackend::crashIsGuardedAndReadopted_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<bool>("defaultRoute");
    QTest::addColumn<QStringList>("guardCalls");   // between the crash and the re-adoption
    QTest::addColumn<QStringList>("readoptCalls"); // when the restarted daemon is adopted
    const QString sweep = QStringLiteral("sweep 3x1000");
    const QString engage = QStringLiteral("engage 192.0.2.1:51820 192.0.2.53");
    const QString blackhole = QStringLiteral("blackhole 7 via 192.0.2.254");
    // The engaged switch is armed over directly, with no "disengage" in between. An extra call
    // there would mean a moment without a switch, and the exact comparison would catch it.
    const QStringList rearm{"unblackhole", "arm 192.0.2.1:51820 192.0.2.53 blocking"};
    // The kill switch comes first: it stands in for the daemon's at once.
    QTest::newRow("kill switch and blackhole")
        << true << "192.0.2.254" << true << QStringList{engage, sweep, blackhole} << rearm;
    QTest::newRow("kill switch off") << false << "192.0.2.254" << true << QStringList{sweep, blackhole}
                                     << QStringList{"unblackhole", "disengage"};
    QTest::newRow("no gateway") << true << "" << true << QStringList{engage, sweep} << rearm;
    QTest::newRow("no default route")
        << true << "192.0.2.254" << false << QStringList{engage, sweep} << rearm;
}

void TestTunnelServiceBackend::crashIsGuardedAndReadopted()
{
    QFETCH(bool, killSwitch);
    QFETCH(QString, gateway);
    QFETCH(bool, defaultRoute);
    QFETCH(QStringList, guardCalls);
    QFETCH(QStringList, readoptCalls);
    TunnelServiceBackend* b = make();
    guard->hasDefaultRoute = defaultRoute;
    OrvoProto::InterfaceConfig p = profile(6);
    p.killSwitchEnabled = killSwitch;
    p.serverIpv4Gateway = gateway;
    EventLog log(b);
    b->activate(p);
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @6")));
    // A count above zero is needed first, or the check for 0 after the re-adoption would prove
    // nothing.
    QVERIFY(QTest::qWaitFor([&] { return b->status().value("rxBytes").toDouble() > 0; }, 2500));
    // Drops the calls made at start and on connecting, so index 0 is the first call after the
    // crash.
    guard->calls.clear();

    service->crash();
    QVERIFY(log.waitFor(QStringLiteral("disconnected @6")));
    // Compared as soon as "disconnected" is seen, so the guard must be complete by then and not be
    // put up some time later.
    QCOMPARE(guard->calls, guardCalls);
    QCOMPARE(logHas(b, QStringLiteral("crash kill-switch: engaged")), killSwitch);
    QCOMPARE(logHas(b, QStringLiteral("crash blackhole: routes installed")),
             !gateway.isEmpty() && defaultRoute);
    QCOMPARE(b->status().value("state").toString(), QStringLiteral("disconnected"));

    service->launch(); // the service control manager restarts the daemon
    // The first "connected" is still in the list, so the second one is counted; waitFor() would
    // return immediately.
    QVERIFY(QTest::qWaitFor([&] { return log.events.count(QStringLiteral("connected server-key @6")) == 2; },
                            3000));
    QVERIFY(logHas(b, QStringLiteral("re-adopting restarted tunnel service")));
    // Skips the calls already checked. With three crash calls, mid(3) leaves those of the
    // re-adoption.
    QCOMPARE(guard->calls.mid(guardCalls.size()), readoptCalls);
    QCOMPARE(guard->killSwitchArmed, killSwitch);
    QCOMPARE(b->status().value("connected"), QJsonValue(true));
    QCOMPARE(b->status().value("rxBytes").toDouble(), 0.0); // counts restart with the new daemon
    // The daemon came back without the backend asking for a start, so the count stays at the one
    // from activate().
    QCOMPARE(service->starts, 1);
    // Waits past the give-up time. A timer left running from the crash would now remove the
    // healthy tunnel.
    QTest::qWait(kFast.giveUpMs + 200);
    QCOMPARE(b->status().value("connected"), QJsonValue(true)); // no give-up after adoption
}

// The last word of the call shows the kind of switch: a profile that lets some traffic bypass the
// tunnel, by site list or by geo category, must get "relaxed", since a blocking switch beside the
// daemon's would cut off that traffic.
void TestTunnelServiceBackend::killSwitchArmedWhileUp_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("sitesMode");
    QTest::addColumn<QString>("geo");
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<QString>("armCall"); // empty: not armed
    QTest::addColumn<QString>("logLine");
    const QString blocking = QStringLiteral("arm 192.0.2.1:51820 192.0.2.53 blocking");
    const QString relaxed = QStringLiteral("arm 192.0.2.1:51820 192.0.2.53 relaxed");
    const QString armed = QStringLiteral("crash kill-switch: armed");
    QTest::newRow("whole tunnel") << "" << 0 << "" << true << true << blocking << armed;
    QTest::newRow("plain wireguard") << "wireguard" << 0 << "" << true << true << blocking << armed;
    QTest::newRow("sites bypass") << "" << 1 << "" << true << true << relaxed << armed;
    QTest::newRow("only listed sites") << "" << 2 << "" << true << true << relaxed << armed;
    QTest::newRow("geo routing") << "" << 0 << "ru" << true << true << relaxed << armed;
    QTest::newRow("kill switch off") << "" << 0 << "" << false << true << ""
                                     << "";
    // The call is expected although nothing gets armed: the backend asks and the guard declines.
    // The test therefore expects killSwitchArmed only with an adapter and a non-empty armCall.
    QTest::newRow("no adapter") << "" << 0 << "" << true << false << blocking
                                << "crash kill-switch: not armed (no tunnel adapter)";
    // This daemon reports no permits, so the backend does not even ask the guard. The xray row of
    // the next test, with permits, does arm.
    QTest::newRow("xray") << "xray" << 0 << "" << true << true << ""
                          << "crash kill-switch: not armed (xray backend)";
}

// Up means the service's own switch is already in place beside the daemon's;
// when the daemon takes its tunnel down by itself, ours goes too.
void TestTunnelServiceBackend::killSwitchArmedWhileUp()
{
    QFETCH(QString, protocol);
    QFETCH(int, sitesMode);
    QFETCH(QString, geo);
    QFETCH(bool, killSwitch);
    QFETCH(bool, adapter);
    QFETCH(QString, armCall);
    QFETCH(QString, logLine);
    TunnelServiceBackend* b = make();
    guard->hasTunnelAdapter = adapter;
    OrvoProto::InterfaceConfig p = profile(3);
    p.protocol = protocol;
    p.splitTunnelSitesMode = sitesMode;
    // The list is filled only when a mode is set, so the mode 0 rows describe a plain whole-tunnel
    // profile.
    if (sitesMode) p.splitTunnelSites = QStringList{QStringLiteral("192.0.2.0/24")};
    if (!geo.isEmpty()) p.geoDirectCategories = QStringList{geo};
    p.killSwitchEnabled = killSwitch;
    EventLog log(b);
    b->activate(p);
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @3")));
    QCOMPARE(guard->calls.filter(QStringLiteral("arm ")),
             armCall.isEmpty() ? QStringList() : QStringList{armCall});
    QCOMPARE(guard->killSwitchArmed, !armCall.isEmpty() && adapter);
    if (!logLine.isEmpty()) QVERIFY2(logHas(b, logLine), qPrintable(b->logs()));
    // The repeat is still relayed to the listener, hence two "connected" events, but the switch
    // must not be armed a second time.
    emit service->tunnel->connected(QStringLiteral("server-key")); // a re-key: nothing new
    QVERIFY(
        QTest::qWaitFor([&] { return log.events.count(QStringLiteral("connected server-key @3")) == 2; }));
    QCOMPARE(guard->calls.filter(QStringLiteral("arm ")).size(), armCall.isEmpty() ? 0 : 1);

    // The daemon ends its tunnel itself and says so, in contrast to crash(). The switch has to be
    // off once this is relayed, or the user would be offline with no tunnel.
    emit service->tunnel->disconnected();
    QVERIFY(log.waitFor(QStringLiteral("disconnected @3")));
    QVERIFY(!guard->killSwitchEngaged);
}

// The armed call names the adapter from the permits and the engaged one does not, as the adapter
// of a dead daemon can let nothing through. Server, port and the ipsec mark must be the same in
// both.
void TestTunnelServiceBackend::daemonPermitsGuardOutsidePrograms_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("profileServer");
    QTest::addColumn<QString>("permitServer"); // empty: the daemon reports none
    QTest::addColumn<int>("permitPort");
    QTest::addColumn<bool>("ipsec");
    QTest::addColumn<QString>("armCall"); // empty: not armed
    QTest::addColumn<QString>("engageCall");
    QTest::addColumn<bool>("readopted");
    // The value is 281474976710665, above 32 bits on purpose of the check: cut to 32 bits anywhere
    // on the way it would read 9 and the call would not match. The cast is needed because shifting
    // a plain int by 48 is undefined.
    const QString luid = QStringLiteral(" on %1").arg((quint64(1) << 48) | 9);
    // A server named only by its host name is known by the address the daemon resolved.
    QTest::newRow("xray by host name")
        << "xray"
        << ""
        << "198.51.100.7" << 443 << false << "arm 198.51.100.7:443" + luid + " 192.0.2.53 blocking"
        << "engage 198.51.100.7:443 192.0.2.53" << true;
    QTest::newRow("openvpn") << "openvpn"
                             << "192.0.2.1"
                             << "192.0.2.1" << 1194 << false
                             << "arm 192.0.2.1:1194" + luid + " 192.0.2.53 blocking"
                             << "engage 192.0.2.1:1194 192.0.2.53" << true;
    QTest::newRow("ipsec") << "ipsec"
                           << "192.0.2.1"
                           << "192.0.2.1" << 500 << true
                           << "arm 192.0.2.1:500 ipsec" + luid + " 192.0.2.53 blocking"
                           << "engage 192.0.2.1:500 ipsec 192.0.2.53" << true;
    // No switch in the daemon (skipped there) and no server address: nothing to stand in for.
    QTest::newRow("xray without a switch") << "xray"
                                           << ""
                                           << "" << 0 << false << ""
                                           << "" << false;
}

// The daemons of the outside programs name what their own switch lets
// through; the service's switch lets the same through while up, narrows to
// that server on a crash, and adopts the restarted daemon by it.
void TestTunnelServiceBackend::daemonPermitsGuardOutsidePrograms()
{
    QFETCH(QString, protocol);
    QFETCH(QString, profileServer);
    QFETCH(QString, permitServer);
    QFETCH(int, permitPort);
    QFETCH(bool, ipsec);
    QFETCH(QString, armCall);
    QFETCH(QString, engageCall);
    QFETCH(bool, readopted);
    TunnelServiceBackend* b = make();
    // Set before activate(), since the fake daemon is launched from there. Left unset, it stands
    // for a daemon that names no server.
    if (!permitServer.isEmpty())
        service->permits = {(quint64(1) << 48) | 9, permitServer, quint16(permitPort), ipsec};
    OrvoProto::InterfaceConfig p = profile(4);
    p.protocol = protocol;
    p.serverIpv4AddrIn = profileServer;
    // Set for every protocol. In the xray rows it is the sole server in the profile, so an address
    // in the guard calls can come only from the permits.
    p.xrayServerAddress = QStringLiteral("vpn.example.com");
    EventLog log(b);
    b->activate(p);
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @4")));
    const QStringList armed = armCall.isEmpty() ? QStringList() : QStringList{armCall};
    QCOMPARE(guard->calls.filter(QStringLiteral("arm ")), armed);

    service->crash();
    QVERIFY(log.waitFor(QStringLiteral("disconnected @4")));
    // The trailing space keeps "disengage" out of the match, because that call is recorded without
    // arguments.
    QCOMPARE(guard->calls.filter(QStringLiteral("engage ")),
             engageCall.isEmpty() ? QStringList() : QStringList{engageCall});
    service->launch();
    // The daemon does come back in this row too, but without a known server it is not adopted, and
    // the service is removed when the re-adopt delay ends.
    if (!readopted) {
        QVERIFY(QTest::qWaitFor([&] { return service->stopDeletes == 1; }, kFast.readoptMs + 500));
        QVERIFY(logHas(b, QStringLiteral("nothing to re-adopt — removing tunnel service")));
        return;
    }
    QVERIFY(QTest::qWaitFor([&] { return log.events.count(QStringLiteral("connected server-key @4")) == 2; },
                            3000));
    // Exactly two identical calls: one on the first connection and one on the re-adoption, with
    // the adapter added back.
    QCOMPARE(guard->calls.filter(QStringLiteral("arm ")), armed + armed); // widened in place
    QVERIFY(guard->killSwitchArmed);
    b->deactivate(); // the daemon's host route to the resolved server goes too
    QVERIFY2(guard->calls.filter(QStringLiteral("unroute ")).last().contains(permitServer),
             qPrintable(guard->calls.join('|')));
}

void TestTunnelServiceBackend::giveUpKeepsBlackholeAndRemovesService()
{
    TunnelServiceBackend* b = make();
    EventLog log(b);
    b->activate(profile(2));
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @2")));
    guard->calls.clear();
    service->crash();
    QVERIFY(log.waitFor(QStringLiteral("disconnected @2")));
    QElapsedTimer clock;
    clock.start();
    // The crash gave the first "disconnected" and giving up gives the second. The limit is the sum
    // of both delays plus a second of slack.
    QVERIFY(QTest::qWaitFor([&] { return log.events.count(QStringLiteral("disconnected @2")) == 2; },
                            kFast.readoptMs + kFast.giveUpMs + 1000));
    // The clock starts when the test notices the crash, slightly after the backend's own timer
    // started, so up to 50 ms less is accepted.
    QVERIFY(clock.elapsed() >= kFast.readoptMs + kFast.giveUpMs - 50);
    // The kill switch goes; the dead daemon's host route too, once the service is gone.
    QCOMPARE(guard->calls.mid(guard->calls.size() - 2),
             (QStringList{"disengage", "unroute 192.0.2.1, after 1 stops"}));
    // The blackhole routes outlast the give-up, so traffic to the networks they cover does not
    // silently leave outside the tunnel.
    QVERIFY(!guard->calls.contains(QStringLiteral("unblackhole")));
    QCOMPARE(service->stopDeletes, 1);
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));

    // Nothing more happens on its own; the next deactivation takes the blackhole away.
    QTest::qWait(500);
    // One "connected" and two "disconnected"; a fourth event would mean that some recovery timer
    // is still running.
    QCOMPARE(log.events.size(), 3);
    b->deactivate();
    // Although the request counts as ignored, it still has to clear the blackhole.
    QVERIFY(logHas(b, QStringLiteral("deactivate ignored: not active")));
    QCOMPARE(guard->calls.last(), QStringLiteral("unblackhole"));
}

void TestTunnelServiceBackend::giveUpNotLostWhileRetrying()
{
    TunnelServiceBackend* b = make();
    EventLog log(b);
    b->activate(profile(2));
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @2")));
    service->crash();
    // Must be set before launch(), which otherwise announces "connected" and ends the recovery at
    // once.
    service->connectOnLaunch = false;
    service->launch();
    // The restarted daemon keeps failing: each re-adopt try hears a failure and retries.
    QTimer failing;
    QObject::connect(&failing, &QTimer::timeout, [&] {
        // The daemon object may be absent at a tick, so it is checked before each emit.
        if (service->tunnel) emit service->tunnel->backendFailure(701);
    });
    failing.start(20);
    QVERIFY(QTest::qWaitFor([&] { return logHas(b, QStringLiteral("during re-adopt — retry")); }, 2000));
    // The failures go on every 20 ms, so the give-up limit has to run across the retries. If each
    // retry restarted it, the service would not be removed within this time.
    QVERIFY(QTest::qWaitFor([&] { return service->stopDeletes == 1; }, kFast.giveUpMs + 1000));
    failing.stop();
    QVERIFY(logHas(b, QStringLiteral("re-adopt gave up")));
    QCOMPARE(log.events.last(), QStringLiteral("disconnected @2"));
    // Longer than one retry delay: a retry already scheduled when the backend gave up must not
    // bring the state back to connecting.
    QTest::qWait(kFast.retryMs + 200);
    QCOMPARE(b->status().value("state").toString(), QStringLiteral("disconnected"));
    QCOMPARE(guard->calls.mid(guard->calls.size() - 2),
             (QStringList{"disengage", "unroute 192.0.2.1, after 1 stops"}));
}

void TestTunnelServiceBackend::deactivateDuringCrashWindowStopsRecovery()
{
    TunnelServiceBackend* b = make();
    EventLog log(b);
    b->activate(profile(2));
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @2")));
    service->crash();
    QVERIFY(log.waitFor(QStringLiteral("disconnected @2")));
    b->deactivate();
    // The window between the crash and the re-adoption counts as active, although the state
    // already reads "disconnected". Treated as idle, the request would leave the recovery running.
    QVERIFY(!logHas(b, QStringLiteral("deactivate ignored")));
    QCOMPARE(service->stopDeletes, 1);
    QVERIFY(guard->calls.contains(QStringLiteral("unblackhole")));
    service->launch(); // a daemon that still came back is not adopted
    QTest::qWait(kFast.readoptMs + 300);
    // Still the one from before the crash, after waiting past the moment at which a re-adoption
    // would have been tried.
    QCOMPARE(log.events.count(QStringLiteral("connected server-key @2")), 1);
    QVERIFY(!logHas(b, QStringLiteral("re-adopting")));
}

// A failed QVERIFY here leaves this helper only; the test is marked as failed but its caller runs
// on. The last two checks need a profile with a gateway and the kill switch on, and a guard that
// has a default route.
void TestTunnelServiceBackend::connectAndCrash(TunnelServiceBackend* b, EventLog* log, int attempt)
{
    b->activate(profile(attempt));
    QVERIFY(log->waitFor(QStringLiteral("connected server-key @%1").arg(attempt)));
    service->crash();
    QVERIFY(log->waitFor(QStringLiteral("disconnected @%1").arg(attempt)));
    QVERIFY(guard->killSwitchEngaged);
    QVERIFY(guard->blackholeInstalled);
}

void TestTunnelServiceBackend::failedStartAfterCrashReleasesGuard_data()
{
    QTest::addColumn<bool>("configWritable");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("thenDeactivate");
    // Gives four rows. Those without the deactivation are the strict ones: the failed start alone
    // must release the guard.
    for (bool deactivate : {false, true}) {
        const char* then = deactivate ? ", then deactivate" : "";
        QTest::addRow("configuration not written%s", then) << false << 701 << deactivate;
        QTest::addRow("service not started%s", then) << true << 603 << deactivate;
    }
}

// A new activation ends the recovery series; when it then fails to start,
// nothing may keep blocking the traffic of a user who sees "disconnected".
void TestTunnelServiceBackend::failedStartAfterCrashReleasesGuard()
{
    QFETCH(bool, configWritable);
    QFETCH(int, code);
    QFETCH(bool, thenDeactivate);
    TunnelServiceBackend* b = make();
    EventLog log(b);
    connectAndCrash(b, &log, 4);
    if (!configWritable) {
        // The first activation had to succeed, so the folder is blocked only now, after the crash.
        QFile blocker(dir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("ORVO_PROGRAMDATA", QFile::encodeName(blocker.fileName()));
    }
    service->startSucceeds = false;
    b->activate(profile(5));
    QCOMPARE(log.events.last(), QStringLiteral("failure %1 @5").arg(code));
    if (thenDeactivate) {
        b->deactivate();
        // Even with nothing running the deactivation is answered, and with the number of the
        // failed attempt, 5, not of the crashed one, 4.
        QCOMPARE(log.events.last(), QStringLiteral("disconnected @5"));
    }
    QVERIFY(!guard->killSwitchEngaged);
    QVERIFY(!guard->blackholeInstalled);
}

void TestTunnelServiceBackend::deactivateLeavesNoGuard_data()
{
    QTest::addColumn<QString>("reached"); // the log line of the state to deactivate in
    QTest::addColumn<bool>("daemonBack");
    QTest::newRow("crashed") << "crash kill-switch: engaged" << false;
    // The daemon stays away in this row, so the backend is caught between its tries. The
    // "re-adopted" row waits for the same line and then also for the second "connected".
    QTest::newRow("re-adopting") << "re-adopting restarted tunnel service" << false;
    QTest::newRow("given up") << "re-adopt gave up" << false;
    QTest::newRow("re-adopted") << "re-adopting restarted tunnel service" << true;
}

void TestTunnelServiceBackend::deactivateLeavesNoGuard()
{
    QFETCH(QString, reached);
    QFETCH(bool, daemonBack);
    TunnelServiceBackend* b = make();
    EventLog log(b);
    connectAndCrash(b, &log, 4);
    if (daemonBack) service->launch();
    // The line for "given up" comes last of all, so the limit covers both delays for every row.
    QVERIFY(QTest::qWaitFor([&] { return logHas(b, reached); }, kFast.readoptMs + kFast.giveUpMs + 1000));
    if (daemonBack)
        QVERIFY(QTest::qWaitFor([&] { return log.events.count("connected server-key @4") == 2; }));
    b->deactivate();
    QCOMPARE(log.events.last(), QStringLiteral("disconnected @4"));
    QVERIFY(!guard->killSwitchEngaged);
    QVERIFY(!guard->blackholeInstalled);
    // At least one, not exactly one: after giving up the service has already been removed before
    // deactivate() is called.
    QVERIFY(service->stopDeletes >= 1);
}

void TestTunnelServiceBackend::nothingToReadoptRemovesService()
{
    TunnelServiceBackend* b = make();
    OrvoProto::InterfaceConfig p = profile(3);
    // With the IPv4 address gone and no permits from the daemon, an IPv6 server alone is not
    // enough for the guard or for a re-adoption.
    p.serverIpv4AddrIn.clear();
    p.serverIpv6AddrIn = QStringLiteral("2001:db8:1::2");
    EventLog log(b);
    b->activate(p);
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @3")));
    service->crash();
    QVERIFY(log.waitFor(QStringLiteral("disconnected @3")));
    // The removal is due when the re-adopt delay ends, without the give-up time on top.
    QVERIFY(QTest::qWaitFor([&] { return service->stopDeletes == 1; }, kFast.readoptMs + 500));
    QVERIFY(logHas(b, QStringLiteral("nothing to re-adopt — removing tunnel service")));
    // The line expected above says "nothing to re-adopt", which does not contain "re-adopting", so
    // the two checks do not clash.
    QVERIFY(!logHas(b, QStringLiteral("re-adopting")));
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));
    QVERIFY(!guard->calls.join(QLatin1Char('|')).contains(QLatin1String("|engage")));
}

// An IKEv2 server named as inet_addr allows, without a kill switch (so no
// permits name it dotted): the dead daemon's route toward it still goes.
void TestTunnelServiceBackend::ipsecServerInAnyFormIsSwept()
{
    TunnelServiceBackend* b = make();
    OrvoProto::InterfaceConfig p = profile(4);
    p.protocol = QStringLiteral("ipsec");
    // One hexadecimal number for the usual server: the bytes c0, 00, 02 and 01 are 192, 0, 2 and
    // 1. The guard must be given the dotted form.
    p.serverIpv4AddrIn = QStringLiteral("0xc0000201");
    EventLog log(b);
    b->activate(p);
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @4")));
    service->crash();
    QVERIFY(log.waitFor(QStringLiteral("disconnected @4")));
    b->deactivate();
    // The comma ends the address, so a longer one that merely begins with the same digits does not
    // pass.
    QVERIFY(guard->calls.filter(QStringLiteral("unroute "))
                .last()
                .startsWith(QStringLiteral("unroute 192.0.2.1,")));
}

void TestTunnelServiceBackend::idleDeactivateAndCleanLogs()
{
    TunnelServiceBackend* b = make();
    QVERIFY(logHas(b, QStringLiteral("tunnel service backend initialized")));
    QVERIFY(logHas(b, QStringLiteral("DNS policy sweep (service start)")));
    // Blackhole routes an earlier run left when killed during a recovery go at start.
    QCOMPARE(guard->calls.mid(0, 2), (QStringList{"unblackhole", "sweep 10x3000"}));
    EventLog log(b);
    b->deactivate();
    // Attempt 0 is what the backend reports before any activation. The caller gets its answer
    // although there was nothing to stop.
    QCOMPARE(log.events, QStringList{QStringLiteral("disconnected @0")});
    QCOMPARE(service->stopDeletes, 0);
    b->cleanLogs();
    const QStringList lines = b->logs().split('\n');
    // Cleaning leaves one line, the note of the cleaning itself, so the log is not empty
    // afterwards.
    QCOMPARE(lines.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d logs cleaned$"))
                .match(lines.first())
                .hasMatch());
}

// The main service died while a tunnel was up and starts again: the daemon
// still runs, its pipe answers, so the tunnel is taken over, not swept away.
void TestTunnelServiceBackend::tunnelOfAnEarlierRunAdopted()
{
    // The lambda runs inside make(), before the backend exists. A failed QVERIFY in it leaves the
    // lambda only, and the backend is then built all the same.
    TunnelServiceBackend* b = make(kFast, [&] {
        QVERIFY(
            OrvoService::TunnelConfigFile::write(OrvoService::TunnelConfigFile::path(), profile(5), nullptr));
        service->state = State::Other;
        service->launch();
    });
    EventLog log(b);
    // The file was written with attempt 5, but the adopted tunnel reports 0: the number belongs to
    // a request made to this run. The event is still caught although the log is attached after
    // construction, as the pipe is read from the event loop.
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @0")));
    QVERIFY(logHas(b, QStringLiteral("tunnel service of an earlier run found \u2014 re-adopting")));
    QCOMPARE(b->status().value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(b->status().value("server").toString(), QStringLiteral("192.0.2.1"));
    // Its DNS policy is live: the start-up sweep leaves it alone.
    QVERIFY(!guard->calls.contains(QStringLiteral("sweep 10x3000")));
    QVERIFY(!logHas(b, QStringLiteral("DNS policy sweep (service start)")));
    QVERIFY(guard->calls.contains(QStringLiteral("unblackhole"))); // with the first "connected"
    QVERIFY(guard->killSwitchArmed);
    // Taking over must not start the service again; the daemon and its tunnel stay as they were.
    QCOMPARE(service->starts, 0);

    b->deactivate();
    QCOMPARE(log.events.last(), QStringLiteral("disconnected @0"));
    QCOMPARE(service->stopDeletes, 1);
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));
    QVERIFY(!guard->killSwitchEngaged);
}

void TestTunnelServiceBackend::tunnelOfAnEarlierRunRemoved_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<bool>("config");
    QTest::newRow("running, pipe silent") << int(State::Other) << false << true;
    QTest::newRow("registered, stopped") << int(State::Stopped) << false << true;
    // The pipe would answer here, but without the file the backend does not know the server or the
    // rest of the profile, so the service is removed.
    QTest::newRow("running, no configuration") << int(State::Other) << true << false;
}

void TestTunnelServiceBackend::tunnelOfAnEarlierRunRemoved()
{
    QFETCH(int, state);
    QFETCH(bool, pipe);
    QFETCH(bool, config);
    TunnelServiceBackend* b = make(kFast, [&] {
        if (config)
            QVERIFY(OrvoService::TunnelConfigFile::write(OrvoService::TunnelConfigFile::path(), profile(5),
                                                         nullptr));
        service->state = State(state);
        if (pipe) service->launch();
    });
    EventLog log(b);
    // Checked with no wait: the decision and the removal are finished inside the constructor.
    QCOMPARE(service->stopDeletes, 1);
    QVERIFY(logHas(b, QStringLiteral("tunnel service of an earlier run removed")));
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));
    // The server's address comes from the file, so without one there is no route to name.
    QCOMPARE(guard->calls.contains(QStringLiteral("unroute 192.0.2.1, after 1 stops")), config);
    // The start-up sweep follows the removal. Run before it, the sweep would work while the old
    // daemon might still be there.
    QCOMPARE(guard->calls.last(), QStringLiteral("sweep 10x3000"));
    // Three check intervals without an event show that no pipe checks were left running for the
    // removed service.
    QTest::qWait(kFast.checkMs * 3);
    QVERIFY(log.events.isEmpty());
    QCOMPARE(b->status().value("state").toString(), QStringLiteral("disconnected"));
}

void TestTunnelServiceBackend::idleDeactivateStopsAStrayDaemon()
{
    TunnelServiceBackend* b = make();
    // The idle backend has to ask the service control for the state instead of relying on its own
    // record, which says that nothing was started.
    service->state = State::Other; // registered behind this backend's back
    b->deactivate();
    QCOMPARE(service->stopDeletes, 1);
    // With the service gone the same request must stop nothing, so the count stays at 1.
    service->state = State::Missing;
    b->deactivate();
    QCOMPARE(service->stopDeletes, 1);
}

void TestTunnelServiceBackend::sweepLinesReachTheRingOnlyWhileAlive()
{
    TunnelServiceBackend* b = make();
    // The sweep reports its result later, through the event loop, so the line has to be waited
    // for.
    QVERIFY(QTest::qWaitFor([&] { return logHas(b, QStringLiteral("NRPT sweep: 0 rules left")); }, 1000));
    backend.reset(); // its destructor sweeps once more; that report finds no backend
    // Keeps the event loop running so that the late report is delivered within this test; if it
    // still reached the destroyed backend, it would show here. From the reset on, service and
    // guard must not be used.
    QTest::qWait(100);
}

void TestTunnelServiceBackend::serverOfAnotherUserIsNotBelieved()
{
    if (::geteuid() != 0) QSKIP("needs root to run a server as another user");
    // An ordinary user who gets the pipe's name first announces "connected".
    const QString pipeFolder = qEnvironmentVariable("ORVO_PIPE_DIR");
    QDir().mkpath(pipeFolder);
    // These hexadecimal digits are owner, user, group and others. QTemporaryDir creates a folder
    // for its owner alone, and 0x7755 lets the other user pass through it.
    QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7755));
    // Others need write access here, since creating the socket adds an entry to the folder.
    QFile::setPermissions(pipeFolder, QFileDevice::Permissions(0x7777));
    QProcess forger;
    // Starts this same program again under another user; main() sends it to forge(). The full
    // socket path is passed along, so the child need not work out the pipe's folder itself.
    forger.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                             QCoreApplication::applicationFilePath(), "forge",
                             OrvoPlatform::LocalPipe::socketPath(OrvoService::TunnelEventServer::kPipeName)});
    // The child prints its line after listen() has succeeded, so from here on the pipe's name is
    // taken.
    QVERIFY(forger.waitForReadyRead(5000)); // it listens

    TunnelServiceBackend* b = make();
    // No daemon of the fake service comes up, so the forger is the one server the backend can
    // meet.
    service->launchOnStart = false;
    EventLog log(b);
    b->activate(profile(9));
    QVERIFY(QTest::qWaitFor(
        [&] { return logHas(b, QStringLiteral("tunnel event pipe: server not trusted (uid ")); }, 2000));
    // The backend keeps trying the pipe during this time. The checks below show that a refused
    // server gives no event and that the refusal is logged once, not on each try.
    QTest::qWait(400);
    QVERIFY(log.events.isEmpty());
    QCOMPARE(b->logs().count(QStringLiteral("server not trusted")), 1);
    QVERIFY(!logHas(b, QStringLiteral("tunnel event: connected")));

    forger.kill();
    // The forger has to be gone before the real daemon opens a server under the same name.
    forger.waitForFinished();
    service->launch(); // the real daemon comes up in its place
    // The refusal is not final: the same activation, number 9, connects once the right server
    // answers.
    QVERIFY(log.waitFor(QStringLiteral("connected server-key @9")));
}

namespace {

// "forge <socket>": a stand-in for a local user's server on the tunnel pipe.
int forge(const char* path)
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as app does.
    // The name is a char array because argv takes writable strings.
    int argc = 1;
    char name[] = "forge";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QLocalServer server;
    // A socket file left by a server that is gone would make listen() fail.
    QLocalServer::removeServer(QString::fromLocal8Bit(path));
    if (!server.listen(QString::fromLocal8Bit(path))) return 1;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        // One newConnection signal may stand for several waiting clients, so the queue is emptied.
        while (QLocalSocket* s = server.nextPendingConnection()) {
            // One JSON object ended by a newline, in the form of a real event. If the backend
            // believed it, the test would see "connected forged @9".
            s->write("{\"type\":\"connected\",\"pubkey\":\"forged\"}\n");
            s->flush();
        }
    });
    std::fputs("listening\n", stdout);
    // Stdout is a pipe to the parent here and so is fully buffered; without the flush the line
    // would stay in the child and the parent would time out.
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before qExec(), which would take "forge" for the name of a test function.
    if (argc >= 3 && std::strcmp(argv[1], "forge") == 0) return forge(argv[2]);
    // The application object has to exist before the tests, as timers, local sockets and the qWait
    // calls need its event loop.
    QCoreApplication app(argc, argv);
    TestTunnelServiceBackend test;
    return QTest::qExec(&test, argc, argv);
}
#include "test-tunnel-service-backend.moc"
