// End to end (e2e): needs root for private network namespaces and Debian's
// wireguard-go and wg as the server; skips otherwise. The backend runs over
// the in-memory TUN device, whose adapter stands on a spare link of the test's
// namespace, so the test holds the tunnel's inner packets in its hands.
#include "platform/memory-tun-device.h"
#include "platform/netlink-links.h"
#include "service/wg/awg-backend.h"
#include "service/wg/icmp-echo.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using OrvoPlatform::MemoryTunDevice;
using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

namespace {

constexpr quint16 kPingId = 0x7777;

AwgBackend::Setup overMemoryTun()
{
    AwgBackend::Setup s;
    s.adapter = [] {
        auto adapter = std::make_unique<WintunAdapter>();
        adapter->setExportResolver(&MemoryTunDevice::resolve);
        return adapter;
    };
    s.timings.watchdogNormalMs = 300;
    return s;
}

quint32 hostOrder(const char* dotted)
{
    quint32 value = 0;
    parseIpv4HostOrder(QString::fromLatin1(dotted), &value);
    return value;
}

bool isEchoReply(const QByteArray& p)
{
    return p.size() >= 28 && quint8(p.at(0)) == 0x45 && p.at(9) == 1 && p.at(20) == 0;
}

quint16 identifierOf(const QByteArray& p)
{
    return qFromBigEndian<quint16>(p.constData() + 24);
}

int entries(const char* folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestAwgBackendMemoryTun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void innerPacketsPassTheFake();
    void refusedAdapterLeavesNothingOpen();

private:
    QTemporaryDir root;
    WgServerLab server;
    OrvoPlatform::NetLuid dummy = 0;
    QByteArray baseRoutes;
};

void TestAwgBackendMemoryTun::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!WgServerLab::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    // A link for the adapter's addresses and routes; its packets go nowhere.
    QCOMPARE(NetLab::run({"ip", "link", "add", "mem0", "type", "veth", "peer", "name", "mem0p"}), 0);
    QCOMPARE(NetLab::run({"ip", "link", "set", "mem0p", "up"}), 0);
    QCOMPARE(NetLab::run({"ip", "link", "set", "mem0", "up"}), 0);
    OrvoPlatform::LinkInfo link;
    QCOMPARE(OrvoPlatform::NetlinkLinks::findByName("mem0", &link), 0);
    dummy = OrvoPlatform::NetlinkLinks::luidFromIndex(link.index);
    baseRoutes = NetLab::output({"ip", "route"});
}

void TestAwgBackendMemoryTun::innerPacketsPassTheFake()
{
    MemoryTunDevice tun(dummy);
    AwgBackend b(overMemoryTun());
    QSignalSpy up(&b, &VpnBackend::connected);
    b.activate(server.clientProfile());
    QVERIFY2(up.count() > 0 || up.wait(5000), qPrintable(b.logs()));
    QVERIFY(tun.sessionRunning());
    QVERIFY(NetLab::output({"ip", "route"}).contains("0.0.0.0/1 dev mem0"));
    QVERIFY(b.logs().contains("adapter created: ORVO"));
    // The watchdog's echo replies have come back through the tunnel by now.
    QTRY_VERIFY_WITH_TIMEOUT(b.logs().contains("health watchdog: first probe answered"), 8000);

    // A ping the system sends into the tunnel is answered through it.
    const auto ping = buildIcmpEchoProbe(hostOrder(WgServerLab::kClientTunnel),
                                         hostOrder(WgServerLab::kServerTunnel), kPingId, 1);
    tun.inject(QByteArray(reinterpret_cast<const char*>(ping.data()), qsizetype(ping.size())));
    const auto answered = [&] {
        const QList<QByteArray> packets = tun.delivered();
        return std::any_of(packets.begin(), packets.end(),
                           [](const QByteArray& p) { return isEchoReply(p) && identifierOf(p) == kPingId; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(b.logs().count("health watchdog: first probe answered") == 1 &&
                                 b.logs().contains("heartbeat: session=up"),
                             8000);
    // The watchdog's answers never reach the adapter.
    for (const QByteArray& p : tun.delivered())
        QVERIFY(!isEchoReply(p) || identifierOf(p) == kPingId);

    b.deactivate();
    QVERIFY(!tun.adapterOpen());
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

void TestAwgBackendMemoryTun::refusedAdapterLeavesNothingOpen()
{
    MemoryTunDevice tun(dummy);
    tun.refuseAdapter(5);
    AwgBackend b(overMemoryTun());
    QList<int> failures;
    connect(&b, &VpnBackend::backendFailure, this, [&](int code) { failures << code; });
    const int threads = entries("/proc/self/task"), descriptors = entries("/proc/self/fd");
    b.activate(server.clientProfile());
    QCOMPARE(failures, QList<int>{700});
    QVERIFY2(b.logs().endsWith("activate failed: WintunCreateAdapter failed (error 5)"),
             qPrintable(b.logs()));
    QCOMPARE(entries("/proc/self/task"), threads);
    QCOMPARE(entries("/proc/self/fd"), descriptors);
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("disconnected"));
}

QTEST_GUILESS_MAIN(TestAwgBackendMemoryTun)
#include "test-awg-backend-memory-tun.moc"
