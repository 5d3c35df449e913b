// End to end (e2e): needs root for private network namespaces and Debian's
// strongSwan (charon, swanctl) and openssl; skips otherwise. The backend
// dials a real IKEv2 responder in the peer namespace and carries traffic to
// an address behind it, under its routes and kill switch.
#include "service/backends/ipsec-backend.h"
#include "tests/service/backends/ipsec-responder-lab.h"
#include "tests/support/leak-counters.h"
#include "tests/support/test-environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>

using OrvoTest::IpsecResponderLab;
using OrvoTest::LeakCounters;
using OrvoTest::NetLab;

namespace {

// Every file of the system's trust store, with its size, time and digest.
QByteArray trustStoreSnapshot()
{
    QByteArray snapshot;
    for (const char* root :
         {"/etc/ssl/certs", "/usr/local/share/ca-certificates", "/usr/share/ca-certificates"}) {
        // QDir::System also lists dangling links, and a folder that does not exist adds nothing.
        QDirIterator it(QLatin1String(root), QDir::Files | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            // A file that cannot be read keeps its path and time with an empty digest, so its
            // appearance or removal still changes the snapshot.
            const QByteArray digest = f.open(QIODevice::ReadOnly)
                                          ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
            snapshot += file.toUtf8() + ' ' +
                        QByteArray::number(it.fileInfo().lastModified().toMSecsSinceEpoch()) + ' ' +
                        digest.toHex() + '\n';
        }
    }
    return snapshot;
}

} // namespace

// The cases share one responder and one set of baselines taken before the first dial. Each has to
// bring the host back to those baselines, because the next one dials from the same namespace.
class TestIpsecBackendE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tunnelCarriesTrafficAndLeavesNothing();
    void wrongPasswordFailsCleanly();
    void responderEndingTheSessionRollsBack();
    void cleanupTestCase();

private:
    void expectNothingLeft();
    QString caFolder() const { return root.filePath("programdata/ipsec/ca"); }

    QTemporaryDir root;
    IpsecResponderLab responder;
    QByteArray baseRoutes, baseRules, baseTables, baseTrust;
};

void TestIpsecBackendE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!IpsecResponderLab::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(responder.start(&why), qPrintable(why));
    QVERIFY2(LeakCounters::install(responder.lab, "{ 500, 4500 }", "ike", &why), qPrintable(why));
    // Taken after the lab and the counters are in place, so that whatever they add belongs to the
    // baseline and is not mistaken for something the backend left.
    baseRoutes = NetLab::output({"ip", "route"});
    baseRules = NetLab::output({"ip", "rule"});
    baseTables = NetLab::output({"nft", "list", "tables"});
    baseTrust = trustStoreSnapshot();
}

// This also runs when initTestCase() skipped or failed early; the baseline is then empty and
// nothing is compared.
void TestIpsecBackendE2e::cleanupTestCase()
{
    // Never touched: not at activation, not at removal.
    if (!baseTrust.isEmpty()) QCOMPARE(trustStoreSnapshot(), baseTrust);
}

// A failed check returns from this helper only: the case is marked as failed, but its caller
// carries on.
void TestIpsecBackendE2e::expectNothingLeft()
{
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"ip", "rule"}), baseRules);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ipsec"));
    QCOMPARE(QDir(caFolder()).entryList(QDir::Files), QStringList());
    // Counts by run folder, so the responder's own charon, which is still running, does not
    // disturb the zero.
    QCOMPARE(IpsecResponderLab::charonsUsing(root.filePath("programdata/ipsec/run")), 0);
    QVERIFY(!QFile::exists(root.filePath("programdata/ipsec/swanctl/swanctl.conf")));
}

void TestIpsecBackendE2e::tunnelCarriesTrafficAndLeavesNothing()
{
    IpsecBackend b;
    b.timings.dnsProbeMs = 500; // the responder runs no DNS server
    // The spies must be attached before activate(), as the signals are expected by the time it
    // returns; no event loop runs in between.
    QSignalSpy up(&b, &VpnBackend::connected);
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    b.activate(responder.clientProfile());
    QVERIFY2(up.count() == 1, qPrintable(b.logs()));
    QCOMPARE(up.first().first().toString(), QString(IpsecResponderLab::kUser));
    QCOMPARE(failures.count(), 0);
    QVERIFY(responder.hasSession());
    const QJsonObject s = b.status();
    // The whole object is compared, so an additional key fails the test just as a missing one
    // does.
    QCOMPARE(
        s,
        QJsonObject(
            {{"connected", true}, {"state", "connected"}, {"backend", "ipsec"}, {"server", NetLab::kPeer4}}));
    const QString log = b.logs();
    QVERIFY2(log.contains("IKEv2 CA trusted for this connection only (1 certificate(s))"), qPrintable(log));
    QVERIFY(log.contains("ipsec tunnel active: 192.0.2.2 — IKEv2/EAP WAN miniport"));
    // One certificate in the profile, one file in the folder; expectNothingLeft() later wants
    // none.
    QCOMPARE(QDir(caFolder()).entryList(QDir::Files).size(), 1);
    QCOMPARE(IpsecResponderLab::charonsUsing(root.filePath("programdata/ipsec/run")), 1);
    // The credentials left the disk once charon had read them.
    QVERIFY(!QFile::exists(root.filePath("programdata/ipsec/swanctl/swanctl.conf")));

    // The miniport carries the catch-alls; an address behind the responder answers through it.
    const QByteArray links = NetLab::output({"ip", "-o", "link", "show", "dev", "ipsec0"});
    QVERIFY2(links.contains("alias ORVO IPsec"), links.constData());
    const QByteArray routes = NetLab::output({"ip", "route"});
    // The two halves together cover all of IPv4. Being longer prefixes than a default route of
    // length 0, they win over it without replacing it.
    QVERIFY2(routes.contains("0.0.0.0/1 dev ipsec0") && routes.contains("128.0.0.0/1 dev ipsec0"),
             routes.constData());
    QVERIFY(NetLab::output({"ip", "route", "get", IpsecResponderLab::kBehind}).contains("dev ipsec0"));
    QVERIFY2(NetLab::ping(IpsecResponderLab::kBehind), qPrintable(b.logs()));

    // With the kill switch on nothing but IKE and ESP in UDP leaves outside the tunnel.
    const auto before = LeakCounters::read(responder.lab);
    // Stray traffic is sent first, then a ping that must go through the tunnel. Its packets leave
    // as ESP in UDP, so the "ike" counter has to grow while the others stand still; that growth
    // also shows that the counters were counting.
    LeakCounters::sendOutsideTheTunnel();
    QVERIFY(NetLab::ping(IpsecResponderLab::kBehind));
    const auto during = LeakCounters::read(responder.lab);
    for (const char* kind : {"udp", "other", "v6"})
        QVERIFY2(during.value(kind) == before.value(kind), kind);
    QVERIFY(during.value("ike") > before.value("ike"));

    // Attached only now, so the single signal expected below belongs to deactivate().
    QSignalSpy down(&b, &VpnBackend::disconnected);
    b.deactivate();
    QCOMPARE(down.count(), 1);
    // The hang-up's DELETE was answered: the responder holds no SA either.
    QVERIFY(!responder.hasSession());
    expectNothingLeft();
    const QString faults = OrvoTest::logModeFaults({root.filePath("programdata/tunnel-daemon.log")},
                                                   {root.filePath("programdata/ipsec/run/charon.log")});
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
    // The peer answers directly again, so the kill switch no longer blocks traffic outside the
    // tunnel.
    QVERIFY(NetLab::ping(NetLab::kPeer4));
}

void TestIpsecBackendE2e::wrongPasswordFailsCleanly()
{
    IpsecBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    OrvoProto::InterfaceConfig p = responder.clientProfile();
    // Only the password differs from the working profile, so the dial gets as far as the user's
    // authentication before it fails.
    p.ipsecPass += "-wrong";
    b.activate(p);
    QCOMPARE(up.count(), 0);
    QCOMPARE(failures.count(), 1);
    // Two codes are in play: the signal carries 701, while the log line below names the dial's own
    // error, 691.
    QCOMPARE(failures.first().first().toInt(), 701);
    const QString log = b.logs();
    QVERIFY2(log.contains("activate failed: the IKEv2 dial failed (691): "), qPrintable(log));
    QVERIFY(!log.contains(p.ipsecPass));
    // A failed activation keeps no trust.
    QVERIFY(log.contains("IKEv2 CA removed "));
    // Checked before deactivate(), so the failed activation must have cleaned up by itself.
    expectNothingLeft();
    b.deactivate();
}

void TestIpsecBackendE2e::responderEndingTheSessionRollsBack()
{
    QList<QString> events; // outlives the backend, whose destructor still emits
    IpsecBackend b;
    b.timings.dnsProbeMs = 500;
    // Both signals write to one list, which shows their order; two separate spies would give only
    // counts.
    connect(&b, &VpnBackend::backendFailure, this,
            [&](int code) { events << QStringLiteral("failure %1").arg(code); });
    connect(&b, &VpnBackend::disconnected, this, [&] { events << QStringLiteral("disconnected"); });
    b.activate(responder.clientProfile());
    // Confirms a live session first, so that what follows comes from its end and not from a failed
    // dial.
    QVERIFY2(b.status().value("connected").toBool(), qPrintable(b.logs()));
    responder.terminateSessions();
    // The backend learns of the loss while the event loop runs, which this macro keeps doing for
    // up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("disconnected"), 20000);
    QCOMPARE(events, QList<QString>({"failure 701", "disconnected"}));
    QVERIFY2(b.logs().contains("IKEv2 session dropped — self-rollback"), qPrintable(b.logs()));
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("disconnected"));
    // deactivate() was not called and the backend still exists, so the rollback alone has to have
    // restored the host.
    expectNothingLeft();
}

QTEST_GUILESS_MAIN(TestIpsecBackendE2e)
#include "test-ipsec-backend-e2e.moc"
