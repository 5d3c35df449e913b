// Split tunnelling by application on the machine: the service's driver client
// sends its control codes, the split-tunnel component moves the listed
// program's processes into a cgroup of their own and routes them. In a
// private network namespace with two ways to a test host in the peer: the
// lab link ("physical", the default route) and a veth pair ("tunnel", the
// catch-all routes). Where packets arrive tells which way they took.
// Privileged: needs root and a unified cgroup hierarchy; skips otherwise.
#include "platform/netlink-links.h"
#include "platform/policy-routing.h"
#include "platform/split-driver-device.h"
#include "platform/split-tunnel-component.h"
#include "service/net/split-tunnel-driver.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using OrvoPlatform::SplitDriverDevice;
using OrvoPlatform::SplitTunnelComponent;
using OrvoTest::NetLab;

namespace {

// Sends datagrams from a listed copy of bash and from the ordinary one, and reads from packet
// counters in the peer namespace which link they came in on. initTestCase() builds the two ways
// and the counters once for all cases. A case then takes a client from driver(), applies rules,
// sends with sendFrom() and compares arrived() before and after. The service manager is a fake
// that merely loads the device, while cgroup, rules and routes are real, so expectNothingLeft()
// looks for them on the system itself. The counters are not reset between cases, which is why the
// port 9 checks work with differences.
const char* kHost = "203.0.113.9";

// Answers success to every request and stores nothing; query() leaves the caller's config as it
// was. Only start() has an effect: it loads the device, which the client must be able to open
// before it can send control codes.
class FakeServices : public SplitTunnelDriver::ServiceManager
{
public:
    int open() override { return 0; }
    int create(const QString&, const Config&) override { return 0; }
    int query(const QString&, Config*) override { return 0; }
    int change(const QString&, const Config&) override { return 0; }
    int start(const QString&) override
    {
        SplitDriverDevice::setLoaded(true);
        return 0;
    }
    void close() override {}
};

} // namespace

class TestSplitByApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void routesByApplication_data();
    void routesByApplication();
    void unavailableWithoutTheHierarchy();

private:
    SplitTunnelDriver driver(QStringList* lines);
    quint64 arrived(const char* link, int port = 9) const;
    // Runs `program` with a bash script that sends one datagram to the host's
    // port 9 (and with `child` one more from a child bash); a listed program
    // first waits until it is in the split cgroup.
    void sendFrom(const QString& program, bool waitForCgroup, bool child, int port = 9);
    void expectNothingLeft();

    QTemporaryDir root;
    // Placed under ORVO_BIN_DIR and not in the usual temporary folder, because the client refuses
    // a driver file in a folder that other users can change.
    QTemporaryDir driverDir{QStringLiteral(ORVO_BIN_DIR "/split-app-XXXXXX")};
    QTemporaryDir apps;
    NetLab lab;
    // Interface index of the lab link, filled in by initTestCase() and passed to applyRules() as
    // the physical way out.
    quint32 physical = 0;
    QString listed;
};

void TestSplitByApplication::initTestCase()
{
    OrvoTest::isolateFolders(root);
    // A skip in initTestCase() skips the cases too, so none of them has to check for root or
    // cgroups again.
    if (::geteuid() != 0) QSKIP("needs root for cgroups and a private network namespace");
    if (!SplitTunnelComponent::available()) QSKIP("no unified cgroup hierarchy here");
    // The process events reach only the first network namespace: open them here.
    SplitTunnelComponent::instance();
    QString why;
    QVERIFY2(OrvoTest::enterPrivateNetworkNamespace(&why), qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
    const QString peer = lab.peerNamespace();
    for (const QStringList& c : QList<QStringList>{
             {"ip", "link", "add", "orvosplit0", "type", "veth", "peer", "name", "orvosplit1", "netns", peer},
             {"ip", "addr", "add", "198.51.100.1/24", "dev", "orvosplit0"},
             {"ip", "link", "set", "orvosplit0", "up"},
             {"ip", "route", "add", "0.0.0.0/1", "via", "198.51.100.2", "dev", "orvosplit0"},
             {"ip", "route", "add", "128.0.0.0/1", "via", "198.51.100.2", "dev", "orvosplit0"}})
        QCOMPARE(NetLab::run(c), 0);
    // The host address sits on the peer's loopback, so it can be reached over either link. The
    // counters hang in prerouting and match the incoming interface, so a datagram is counted even
    // though nothing listens on the port. There is one for each pair of link and port, 9 and 53.
    for (const QStringList& c :
         QList<QStringList>{{"ip", "addr", "add", "198.51.100.2/24", "dev", "orvosplit1"},
                            {"ip", "link", "set", "orvosplit1", "up"},
                            {"ip", "addr", "add", QString(kHost) + "/32", "dev", "lo"},
                            {"nft", "add", "table", "inet", "arrivals"},
                            {"nft", "add", "chain", "inet", "arrivals", "pre", "{", "type", "filter", "hook",
                             "prerouting", "priority", "-300", ";", "}"},
                            {"nft", "add", "rule", "inet", "arrivals", "pre", "iifname", "lab1", "udp",
                             "dport", "9", "counter"},
                            {"nft", "add", "rule", "inet", "arrivals", "pre", "iifname", "orvosplit1", "udp",
                             "dport", "9", "counter"},
                            {"nft", "add", "rule", "inet", "arrivals", "pre", "iifname", "lab1", "udp",
                             "dport", "53", "counter"},
                            {"nft", "add", "rule", "inet", "arrivals", "pre", "iifname", "orvosplit1", "udp",
                             "dport", "53", "counter"}})
        QCOMPARE(lab.runInPeer(c), 0);
    OrvoPlatform::LinkInfo info;
    QCOMPARE(OrvoPlatform::NetlinkLinks::findByName(NetLab::kLocalLink, &info), 0);
    physical = info.index;
    // The content doesn't matter, since the fake start loads the model device; the client just has
    // to find a file of this name in its folder.
    QFile sys(driverDir.filePath("orvo-split.sys"));
    QVERIFY(sys.open(QIODevice::WriteOnly));
    sys.write("driver image\n");
    sys.close();
    // Mode 0755: others may read and enter, but only the owner may write, which the client demands
    // of the driver's folder.
    QFile::setPermissions(driverDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther);
    // A copy under its own path, so that the rule catches this program and not /bin/bash, though
    // both run the same code. A symbolic link would not do, because the kernel reports a process
    // by the resolved path of its executable.
    listed = apps.filePath("listed-app");
    QVERIFY(QFile::copy("/bin/bash", listed));
    QFile::setPermissions(listed, QFile::ReadOwner | QFile::ExeOwner);
}

void TestSplitByApplication::cleanupTestCase()
{
    SplitDriverDevice::setLoaded(false);
}

void TestSplitByApplication::init()
{
    SplitDriverDevice::setLoaded(false);
}

SplitTunnelDriver TestSplitByApplication::driver(QStringList* lines)
{
    // The log callback keeps the pointer to the caller's list, so that list must outlive the
    // returned client; the cases declare it first.
    SplitTunnelDriver d;
    d.driverFolder = driverDir.path();
    d.services = std::make_shared<FakeServices>();
    d.log = [lines](const QString& l) { *lines << l; };
    return d;
}

// Reads the count from the nft listing: a line with iifname "lab1" udp dport 9 counter packets 2
// gives 2 for that link and port. If the command fails or no line matches, the captured text is
// empty and the result is 0.
quint64 TestSplitByApplication::arrived(const char* link, int port) const
{
    QByteArray out;
    lab.runInPeer({"nft", "list", "chain", "inet", "arrivals", "pre"}, &out);
    const QRegularExpression counter(
        QStringLiteral("iifname \"%1\" udp dport %2 counter packets (\\d+)").arg(link).arg(port));
    return counter.match(QString::fromLatin1(out)).captured(1).toULongLong();
}

void TestSplitByApplication::sendFrom(const QString& program, bool waitForCgroup, bool child, int port)
{
    QString script;
    // Waits up to 500 times 10 ms, about 5 s, which fits in the 10 s limit below. mapfile is built
    // into bash, so /proc/self is the waiting shell itself and not a helper process. If the wait
    // runs out the script sends anyway, and the arrival counts then show the wrong way.
    if (waitForCgroup)
        script = QStringLiteral("for i in $(seq 500); do mapfile -t L < /proc/self/cgroup; "
                                "[[ \" ${L[*]} \" == *\" 0::/$CG \"* ]] && break; sleep 0.01; done; ");
    script += QStringLiteral("echo x > /dev/udp/%1/%2; ").arg(kHost).arg(port);
    // The child is the ordinary /bin/bash, which is not listed. It doesn't wait for the cgroup
    // either, so it takes the listed way only by inheriting its parent's place.
    if (child) script += QStringLiteral("/bin/bash -c 'echo child > /dev/udp/%1/%2'; ").arg(kHost).arg(port);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CG", SplitTunnelComponent::cgroupName());
    p.setProcessEnvironment(env);
    p.start(program, {"-c", script});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
}

// Looks for each kind of trace separately: the cgroup, the nft table, policy rules at both
// priorities and the default route in the bypass table. It has to hold after clear() as well as
// after rules that could not be applied.
void TestSplitByApplication::expectNothingLeft()
{
    QVERIFY(!QFileInfo::exists(SplitTunnelComponent::cgroupPath()));
    QVERIFY(!NetLab::output({"nft", "list", "tables"}).contains("orvo_split"));
    QCOMPARE(OrvoPlatform::PolicyRouting::countRules(SplitTunnelComponent::kRulePriority), 0);
    QCOMPARE(OrvoPlatform::PolicyRouting::countRules(SplitTunnelComponent::kRulePriority + 1), 0);
    QVERIFY(
        !NetLab::output({"ip", "route", "show", "table", QString::number(SplitTunnelComponent::kBypassTable)})
             .contains("default"));
}

void TestSplitByApplication::routesByApplication_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("exclude: the listed program bypasses the tunnel") << 1;
    QTest::newRow("include: only the listed program uses the tunnel") << 2;
}

void TestSplitByApplication::routesByApplication()
{
    QFETCH(int, mode);
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    QString error;
    QVERIFY2(d.applyRules(mode, {listed}, physical, &error), qPrintable(error + lines.join('\n')));
    QVERIFY2(SplitTunnelComponent::instance().isActive(),
             qPrintable(SplitTunnelComponent::instance().lastFailure()));
    QVERIFY(QFileInfo(SplitTunnelComponent::cgroupPath()).isDir());

    // Mode 1 sends the listed program over the lab link and the rest through the tunnel; mode 2
    // swaps the two.
    const char* listedWay = mode == 1 ? NetLab::kPeerLink : "orvosplit1";
    const char* otherWay = mode == 1 ? "orvosplit1" : NetLab::kPeerLink;
    const quint64 listedBefore = arrived(listedWay), otherBefore = arrived(otherWay);
    // Started after the rules: moved in as it starts; its child follows it.
    sendFrom(listed, true, true);
    // Two more packets: one from the listed program and one from its child. The count is polled
    // because a packet may be counted only after the sender has ended.
    QVERIFY2(QTest::qWaitFor([&] { return arrived(listedWay) == listedBefore + 2; }, 2000),
             NetLab::output({"ip", "rule"}) + NetLab::output({"ip", "route", "show", "table", "20302"}) +
                 NetLab::output({"nft", "list", "table", "inet", "orvo_split"}) +
                 NetLab::output({"cat", SplitTunnelComponent::cgroupPath() + "/cgroup.procs"}));
    QCOMPARE(arrived(otherWay), otherBefore);
    // Anything else takes the other way.
    sendFrom(QStringLiteral("/bin/bash"), false, true);
    QVERIFY(QTest::qWaitFor([&] { return arrived(otherWay) == otherBefore + 2; }, 2000));
    QCOMPARE(arrived(listedWay), listedBefore + 2);

    // Name queries are not split: they go where the DNS settings send them.
    const quint64 dnsBefore = arrived("orvosplit1", 53);
    // Without the exception for port 53, the listed program would use the lab link in mode 1 and
    // the ordinary one in mode 2. Both must come through the tunnel in either mode.
    sendFrom(listed, true, false, 53);
    sendFrom(QStringLiteral("/bin/bash"), false, false, 53);
    QVERIFY(QTest::qWaitFor([&] { return arrived("orvosplit1", 53) == dnsBefore + 2; }, 2000));
    // Not a difference like the others: as neither mode may send a name query over the lab link,
    // this counter is still zero after both rows.
    QCOMPARE(arrived(NetLab::kPeerLink, 53), quint64(0));

    d.clear();
    QVERIFY(!SplitTunnelComponent::instance().isActive());
    expectNothingLeft();
    // With the rules gone, everything takes the tunnel again.
    const quint64 tunnelBefore = arrived("orvosplit1");
    // No waiting for the cgroup here: it is gone, so the loop would just use up its 5 s.
    sendFrom(listed, false, false);
    QVERIFY(QTest::qWaitFor([&] { return arrived("orvosplit1") == tunnelBefore + 1; }, 2000));
}

void TestSplitByApplication::unavailableWithoutTheHierarchy()
{
    // Points the component at a hierarchy that doesn't exist, which makes the rule fail with error
    // 50 although the machine has cgroups.
    qputenv("ORVO_CGROUP2_ROOT", "/sys/fs/cgroup/no-such-hierarchy");
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    QString error;
    QVERIFY(!d.applyRules(1, {listed}, physical, &error));
    // Restored before expectNothingLeft(), so that its checks run with the usual root again.
    qunsetenv("ORVO_CGROUP2_ROOT");
    QCOMPARE(error, QStringLiteral("no split rules applied"));
    QVERIFY2(lines.contains(QStringLiteral("rule FAILED for %1 (error 50)").arg(listed)),
             qPrintable(lines.join('\n')));
    expectNothingLeft();
}

QTEST_GUILESS_MAIN(TestSplitByApplication)
#include "test-split-by-application.moc"
