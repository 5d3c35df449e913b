// End to end (e2e): orvo-service --console with its default backend starts
// the tunnel daemon through the service supervisor and relays its events;
// Debian's wireguard-go in the peer namespace is the server. Needs root for
// private network namespaces and services; skips otherwise.
#include "platform/models/nrpt-store.h"
#include "service/backends/tunnel-config-file.h"
#include "tests/service/backends/console-service.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <unistd.h>

using OrvoTest::ControlClient;
using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

// Takes one service process, one WireGuard server and two control clients through the life of real
// tunnels. The slots run in declaration order and share that state: the tunnel that the first
// brings up as attempt 41 is crashed by the second and taken down by the third, while the last two
// start their own as 43 and 44. Leaks are measured in the peer namespace, and clean-up is judged
// against the routes and nft tables noted before the service started.
class TestTunnelServiceE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void activateRelaysToEveryClient();
    void crashIsHeldAndReadopted();
    void deactivateUndoesEverything();
    void deactivateRightAfterCrashLeavesNothing();
    void restartedServiceAdoptsTheTunnel();

private:
    quint64 strayDatagrams() const;
    void sendStrayDatagram() const;

    QTemporaryDir root;
    WgServerLab server;
    OrvoTest::ConsoleService service;
    ControlClient a, b;
    QByteArray baseRoutes, baseTables;
};

void TestTunnelServiceE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!OrvoTest::ConsoleService::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    QCOMPARE(server.lab.runInPeer({"nft", "add", "table", "inet", "stray"}), 0);
    QCOMPARE(server.lab.runInPeer({"nft", "add", "chain", "inet", "stray", "in", "{", "type", "filter",
                                   "hook", "input", "priority", "0", ";", "}"}),
             0);
    // The rule has no verdict, so it counts datagrams without stopping them. Matching on lab1
    // leaves out what reaches the peer through the tunnel, which arrives on another interface.
    QCOMPARE(server.lab.runInPeer({"nft", "add", "rule", "inet", "stray", "in", "iifname", "lab1", "udp",
                                   "dport", "9", "counter"}),
             0);
    // Noted before the service starts, because later tests compare the whole text and anything it
    // adds must show as a difference.
    baseRoutes = NetLab::output({"ip", "route"});
    baseTables = NetLab::output({"nft", "list", "tables"});
    QVERIFY2(service.start(&why), qPrintable(why));
    QVERIFY(a.connect());
    QVERIFY(b.connect());
}

void TestTunnelServiceE2e::cleanupTestCase()
{
    service.stopWithSupervisor();
}

namespace {

// Counts the rules whose comment starts with "ORVO:". A store that can't be read gives -1, which
// neither passes a wait for more than 0 nor equals the 0 expected after deactivate.
int tunnelDnsRules()
{
    OrvoPlatform::NrptStore store;
    QList<OrvoPlatform::NrptRuleRecord> rules;
    if (store.connect() != 0 || store.list(&rules) != 0) return -1;
    return int(std::count_if(rules.begin(), rules.end(),
                             [](const auto& r) { return r.comment.startsWith(QLatin1String("ORVO:")); }));
}

} // namespace

// Takes the number out of nft's text: "counter packets 3 bytes 90" gives 3, and text without a
// match gives 0. The counter is not reset between tests, so callers compare it with an earlier
// reading.
quint64 TestTunnelServiceE2e::strayDatagrams() const
{
    QByteArray out;
    server.lab.runInPeer({"nft", "list", "chain", "inet", "stray", "in"}, &out);
    return QRegularExpression(R"(counter packets (\d+))")
        .match(QString::fromLatin1(out))
        .captured(1)
        .toULongLong();
}

void TestTunnelServiceE2e::sendStrayDatagram() const
{
    // /dev/udp is a redirection that bash itself handles, so a plain sh will not do. The exit
    // status is dropped: what counts is whether the peer's counter moves.
    NetLab::run({"bash", "-c", QStringLiteral("echo x > /dev/udp/%1/9").arg(NetLab::kPeer4)});
}

void TestTunnelServiceE2e::activateRelaysToEveryClient()
{
    a.activate(server.clientProfile(), 41);
    for (ControlClient* c : {&a, &b}) {
        const QJsonObject up = c->waitFor("connected", 15000);
        QCOMPARE(up.value("pubkey").toString(), server.serverPublicKey);
        QCOMPARE(up.value("attempt").toInt(), 41);
    }
    QVERIFY(NetLab::output({"ip", "route", "get", WgServerLab::kServerTunnel}).contains("dev ORVO"));
    QVERIFY(NetLab::ping(WgServerLab::kServerTunnel));

    QJsonObject s;
    // The assignment inside the condition leaves s holding the status that passed, and the checks
    // below read that one snapshot.
    QVERIFY(QTest::qWaitFor([&] { return (s = a.status()).value("rxBytes").toDouble() > 0; }, 3000));
    QCOMPARE(s.value("tunnelService").toString(), QStringLiteral("ORVOWGTunnel$ORVO"));
    QCOMPARE(s.value("connected"), QJsonValue(true));
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("backend").toString(), QStringLiteral("awg"));
    QCOMPARE(s.value("server").toString(), QString(NetLab::kPeer4));
    QVERIFY(s.value("txBytes").toDouble() > 0);

    // A second activate while 41 runs is refused under its own number, 42, so clients can tell the
    // refusal from news of the running tunnel.
    a.activate(server.clientProfile(), 42);
    for (ControlClient* c : {&a, &b}) {
        const QJsonObject refused = c->waitFor("backendFailure", 3000);
        QCOMPARE(refused.value("errorCode").toInt(), 1);
        QCOMPARE(refused.value("attempt").toInt(), 42);
    }
    QVERIFY(NetLab::ping(WgServerLab::kServerTunnel)); // the running tunnel is untouched
}

void TestTunnelServiceE2e::crashIsHeldAndReadopted()
{
    const qint64 pid = OrvoTest::tunnelDaemonPid();
    QVERIFY(pid > 0);
    const quint64 strayBefore = strayDatagrams();
    // From before the kill until the restarted daemon is adopted, not one
    // datagram may leave: no gap between the daemon's kill switch and ours.
    auto probe = std::make_unique<OrvoTest::LeakProbe>();
    // Makes sure the probe is really sending when the kill comes; an idle probe would leave the
    // counter unmoved and prove nothing.
    QVERIFY(QTest::qWaitFor([&] { return probe->sent > 100; }, 2000));
    QCOMPARE(strayDatagrams(), strayBefore);
    ::kill(pid_t(pid), SIGKILL);
    QCOMPARE(a.waitFor("disconnected", 3000).value("attempt").toInt(), 41);
    // Until the restarted daemon is adopted nothing leaves outside a tunnel.
    QVERIFY(QTest::qWaitFor(
        [] {
            return NetLab::output({"ip", "route"}).contains("0.0.0.0/1 via 198.51.100.1 dev lab0");
        },
        2000));
    sendStrayDatagram();
    QCOMPARE(strayDatagrams(), strayBefore);
    QVERIFY(!NetLab::ping(WgServerLab::kServerTunnel));

    const QJsonObject again = a.waitFor("connected", 20000);
    // No client has asked again, so the tunnel must come back under the old number.
    QCOMPARE(again.value("attempt").toInt(), 41);
    const int sentBefore = probe->sent;
    // With 900 sent so far this waits for more than 1100, so the count compared below also covers
    // traffic after the handover to the new daemon.
    QVERIFY(QTest::qWaitFor([&] { return probe->sent > sentBefore + 200; }, 2000));
    probe.reset();
    QCOMPARE(strayDatagrams(), strayBefore);
    QCOMPARE(b.waitFor("connected", 1000).value("pubkey").toString(), server.serverPublicKey);
    QVERIFY(OrvoTest::tunnelDaemonPid() != pid);
    QVERIFY(QTest::qWaitFor([] { return NetLab::ping(WgServerLab::kServerTunnel); }, 3000));
    QVERIFY(!NetLab::output({"ip", "route"}).contains("via 198.51.100.1 dev lab0")); // blackhole gone
}

void TestTunnelServiceE2e::deactivateUndoesEverything()
{
    a.send({{"type", "deactivate"}});
    QVERIFY(!a.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));
    QVERIFY(QTest::qWaitFor([&] { return NetLab::output({"ip", "route"}) == baseRoutes; }, 3000));
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
    const QJsonObject s = a.status();
    QCOMPARE(s.value("connected"), QJsonValue(false));
    QCOMPARE(s.value("tunnelService").toString(), QStringLiteral("ORVOWGTunnel$ORVO"));
    const quint64 before = strayDatagrams();
    // The counter must move again now. That shows that the unchanged counts of the crash test came
    // from blocking and not from a dead counter.
    sendStrayDatagram();
    QVERIFY(QTest::qWaitFor([&] { return strayDatagrams() > before; }, 2000));
}

// The daemon dies and the user disconnects before it is restarted: its
// server host route, which nobody else owns, goes with everything else.
void TestTunnelServiceE2e::deactivateRightAfterCrashLeavesNothing()
{
    a.activate(server.clientProfile(), 43);
    QVERIFY(!a.waitFor("connected", 15000).isEmpty());
    // This route leaves by lab0 and not by the adapter, so it doesn't vanish with the adapter.
    // Seeing it before the kill gives the route comparison below its meaning.
    QVERIFY(NetLab::output({"ip", "route"}).contains(QByteArray(NetLab::kPeer4) + " dev lab0 proto 201"));
    ::kill(pid_t(OrvoTest::tunnelDaemonPid()), SIGKILL);
    QCOMPARE(a.waitFor("disconnected", 3000).value("attempt").toInt(), 43);
    a.send({{"type", "deactivate"}});
    QVERIFY(!a.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
}

// The main service is killed with the tunnel up; the one started next takes
// the running daemon over instead of calling the tunnel disconnected, keeps
// its DNS policy, and its deactivate leaves nothing behind.
void TestTunnelServiceE2e::restartedServiceAdoptsTheTunnel()
{
    OrvoProto::InterfaceConfig profile = server.clientProfile();
    profile.primaryDnsServer = WgServerLab::kServerTunnel; // so the tunnel has DNS rules
    a.activate(profile, 44);
    QVERIFY(!a.waitFor("connected", 15000).isEmpty());
    QVERIFY(QTest::qWaitFor([] { return tunnelDnsRules() > 0; }, 3000));
    const int rules = tunnelDnsRules();
    const qint64 daemon = OrvoTest::tunnelDaemonPid();
    // This is SIGKILL, so the service gets no chance to take the tunnel down or tidy up.
    service.process.kill();
    QVERIFY(service.process.waitForFinished(5000));

    QString why;
    QVERIFY2(service.start(&why), qPrintable(why));
    // The clients a and b were connected to the killed process, so the new one gets a client of
    // its own.
    ControlClient c;
    QVERIFY(c.connect());
    QJsonObject s;
    // Status is polled instead of waiting for a connected event, since the adoption may be over
    // before c connects.
    QVERIFY(QTest::qWaitFor([&] { return (s = c.status()).value("connected").toBool(); }, 10000));
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("server").toString(), QString(NetLab::kPeer4));
    // The same pid proves a takeover; after a crash of the daemon itself the pid has to differ.
    QCOMPARE(OrvoTest::tunnelDaemonPid(), daemon);
    QVERIFY(NetLab::ping(WgServerLab::kServerTunnel));
    // An equal count could also come from rules that were removed and written again, so the log is
    // searched for a sweep too.
    QCOMPARE(tunnelDnsRules(), rules);
    c.send({{"type", "logs"}});
    const QString logs = c.waitFor("logs", 3000).value("logs").toString();
    QVERIFY2(!logs.contains("DNS policy sweep (service start)"), qPrintable(logs));

    c.send({{"type", "deactivate"}});
    QVERIFY(!c.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QVERIFY(QTest::qWaitFor([&] { return NetLab::output({"ip", "route"}) == baseRoutes; }, 3000));
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
    QCOMPARE(tunnelDnsRules(), 0);
}

QTEST_GUILESS_MAIN(TestTunnelServiceE2e)
#include "test-tunnel-service-e2e.moc"
