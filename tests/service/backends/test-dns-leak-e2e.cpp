// End to end (e2e): no name leaves outside the tunnel. orvo-service --console
// with its default backend and Debian's wireguard-go as the server, in a
// private network namespace and a private mount namespace whose
// /etc/resolv.conf is a file of the test's own (bind-mounted) naming the
// "LAN" resolver; a second resolver answers in the tunnel peer. Both count
// what reaches them. Needs root; skips otherwise.
#include "tests/service/backends/console-service.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using OrvoTest::ControlClient;
using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

namespace {

const char* kLanAnswer = "192.0.2.77";
const char* kTunnelAnswer = "192.0.2.88";
const QByteArray kOriginal = "# the LAN's resolver, as a network manager writes it\n"
                             "nameserver 192.0.2.2\noptions timeout:1 attempts:1\n";

QByteArray resolvConf()
{
    QFile f(QStringLiteral("/etc/resolv.conf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// getent through the system resolver, in a fresh process that reads resolv.conf anew.
QString lookup(const QString& name)
{
    QByteArray out;
    NetLab::run({"getent", "ahostsv4", name}, &out);
    return QString::fromLatin1(out).section(QLatin1Char(' '), 0, 0).trimmed();
}

// The pid of the supervisor serving this test's pipe folder.
pid_t ourSupervisor()
{
    const QByteArray mine = "ORVO_PIPE_DIR=" + qgetenv("ORVO_PIPE_DIR");
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number) continue;
        if (!QFile::symLinkTarget("/proc/" + entry + "/exe").endsWith(QLatin1String("/orvo-scm"))) continue;
        QFile env("/proc/" + entry + "/environ");
        if (env.open(QIODevice::ReadOnly) && env.readAll().split('\0').contains(mine)) return pid;
    }
    return 0;
}

} // namespace

class TestDnsLeakE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void namesStayInTheTunnel_data();
    void namesStayInTheTunnel();
    void daemonKilled();
    void serviceKilledThenStarted();

private:
    struct Resolver
    {
        QProcess* process = nullptr;
        QStringList names; // of the questions that reached it, "-" for other datagrams
        void drain()
        {
            while (process->canReadLine()) {
                const QString line = QString::fromLatin1(process->readLine()).trimmed();
                if (line.startsWith(QLatin1String("query "))) names << line.mid(6);
            }
        }
    };
    bool startResolver(Resolver* r, const char* address, const char* answer, QString* why);
    void waitUp(const OrvoProto::InterfaceConfig& profile, int attempt);
    quint64 peerDatagrams() const;

    QTemporaryDir root;
    QString privateConf;
    WgServerLab server;
    OrvoTest::ConsoleService service;
    ControlClient client;
    Resolver lan, tunnel;
    int attempts = 0;
};

void TestDnsLeakE2e::initTestCase()
{
    if (::geteuid() != 0) QSKIP("needs root for private namespaces and services");
    // Private mounts first, while the process has one thread.
    QVERIFY(::unshare(CLONE_NEWNS) == 0);
    QVERIFY(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0);
    OrvoTest::isolateFolders(root);
    qunsetenv("ORVO_RESOLV_CONF"); // the service manages /etc/resolv.conf, here the private one
    privateConf = root.filePath("resolv.conf");
    QFile f(privateConf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kOriginal);
    f.close();
    QVERIFY(::mount(QFile::encodeName(privateConf).constData(), "/etc/resolv.conf", nullptr, MS_BIND,
                    nullptr) == 0);
    QCOMPARE(resolvConf(), kOriginal);

    QString why;
    if (!OrvoTest::ConsoleService::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    QCOMPARE(server.lab.runInPeer({"nft", "add", "table", "inet", "stray"}), 0);
    QCOMPARE(server.lab.runInPeer({"nft", "add", "chain", "inet", "stray", "in", "{", "type", "filter",
                                   "hook", "input", "priority", "0", ";", "}"}),
             0);
    QCOMPARE(server.lab.runInPeer({"nft", "add", "rule", "inet", "stray", "in", "iifname", "lab1", "udp",
                                   "dport", "9", "counter"}),
             0);
    QVERIFY2(startResolver(&lan, NetLab::kPeer4, kLanAnswer, &why), qPrintable(why));
    QVERIFY2(startResolver(&tunnel, WgServerLab::kServerTunnel, kTunnelAnswer, &why), qPrintable(why));
    // Without a tunnel, names go to the LAN resolver.
    QCOMPARE(lookup("before.example"), QString(kLanAnswer));
    QVERIFY(QTest::qWaitFor(
        [&] {
            lan.drain();
            return lan.names.contains("before.example");
        },
        2000));
    QVERIFY2(service.start(&why), qPrintable(why));
    QVERIFY(client.connect());
}

void TestDnsLeakE2e::cleanupTestCase()
{
    service.stopWithSupervisor();
    for (Resolver* r : {&lan, &tunnel}) {
        if (!r->process) continue;
        r->process->kill();
        r->process->waitForFinished();
        delete r->process;
    }
    ::umount("/etc/resolv.conf");
}

void TestDnsLeakE2e::init()
{
    lan.drain();
    tunnel.drain();
}

bool TestDnsLeakE2e::startResolver(Resolver* r, const char* address, const char* answer, QString* why)
{
    r->process = server.lab.startInPeer(
        {"python3", QStringLiteral(ORVO_TEST_DATA_DIR "/dns-responder.py"), address, answer});
    if (!r->process->waitForReadyRead(5000) || r->process->readLine().trimmed() != "ready") {
        *why = QStringLiteral("the DNS responder on %1 did not start: %2")
                   .arg(address, QString::fromLocal8Bit(r->process->readAllStandardError()));
        return false;
    }
    return true;
}

quint64 TestDnsLeakE2e::peerDatagrams() const
{
    QByteArray out;
    server.lab.runInPeer({"nft", "list", "chain", "inet", "stray", "in"}, &out);
    return QRegularExpression(R"(counter packets (\d+))")
        .match(QString::fromLatin1(out))
        .captured(1)
        .toULongLong();
}

void TestDnsLeakE2e::waitUp(const OrvoProto::InterfaceConfig& profile, int attempt)
{
    client.activate(profile, attempt);
    QVERIFY(!client.waitFor("connected", 15000).isEmpty());
    QVERIFY(QTest::qWaitFor([] { return resolvConf().contains("nameserver 198.51.100.1\n"); }, 5000));
}

void TestDnsLeakE2e::namesStayInTheTunnel_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::newRow("kill switch off") << false;
    QTest::newRow("kill switch on") << true;
}

void TestDnsLeakE2e::namesStayInTheTunnel()
{
    QFETCH(bool, killSwitch);
    OrvoProto::InterfaceConfig profile = server.clientProfile();
    profile.primaryDnsServer = WgServerLab::kServerTunnel;
    profile.killSwitchEnabled = killSwitch;
    if (killSwitch) {
        // The LAN's range bypasses the tunnel: only its resolver stays out of reach.
        profile.splitTunnelSitesMode = 1;
        profile.splitTunnelSites = {"192.0.2.0/24"};
    }
    waitUp(profile, ++attempts);
    lan.drain();
    const qsizetype lanBefore = lan.names.size();
    const QByteArray ours = resolvConf();
    QVERIFY2(ours.startsWith("# ORVO:"), ours.constData());
    QVERIFY(!ours.contains("192.0.2.2"));

    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QStringList names{"one." + tag + ".example", "two." + tag + ".example",
                            "three." + tag + ".example"};
    for (const QString& name : names)
        QCOMPARE(lookup(name), QString(kTunnelAnswer));
    QVERIFY(QTest::qWaitFor(
        [&] {
            tunnel.drain();
            return tunnel.names.contains(names.last());
        },
        2000));
    if (killSwitch) {
        // A program asking the LAN resolver itself gets nowhere, while the
        // LAN's other ports answer; the datagram to port 9 goes after it.
        const quint64 before = peerDatagrams();
        NetLab::run({"bash", "-c",
                     QStringLiteral("echo x > /dev/udp/%1/53; echo x > /dev/udp/%1/9").arg(NetLab::kPeer4)});
        QVERIFY(QTest::qWaitFor([&] { return peerDatagrams() > before; }, 2000));
    }
    lan.process->waitForReadyRead(100);
    lan.drain();
    // Nothing reached the LAN resolver while the tunnel was up (a late line
    // of the lookup that ended the last case aside).
    QStringList during = lan.names.mid(lanBefore);
    during.removeAll(QStringLiteral("after.example"));
    QCOMPARE(during, QStringList());

    client.send({{"type", "deactivate"}});
    QVERIFY(!client.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QCOMPARE(resolvConf(), kOriginal);
    QCOMPARE(lookup("after.example"), QString(kLanAnswer));
}

void TestDnsLeakE2e::daemonKilled()
{
    OrvoProto::InterfaceConfig profile = server.clientProfile();
    profile.primaryDnsServer = WgServerLab::kServerTunnel;
    waitUp(profile, ++attempts);
    ::kill(pid_t(OrvoTest::tunnelDaemonPid()), SIGKILL);
    QVERIFY(!client.waitFor("disconnected", 3000).isEmpty());
    client.send({{"type", "deactivate"}});
    QVERIFY(!client.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QVERIFY(QTest::qWaitFor([] { return resolvConf() == kOriginal; }, 5000));
}

// Everything of ORVO dies at once with the tunnel up; the next start of the
// service finds the tunnel gone and puts the machine's file back.
void TestDnsLeakE2e::serviceKilledThenStarted()
{
    OrvoProto::InterfaceConfig profile = server.clientProfile();
    profile.primaryDnsServer = WgServerLab::kServerTunnel;
    waitUp(profile, ++attempts);
    const pid_t daemon = pid_t(OrvoTest::tunnelDaemonPid());
    const pid_t supervisor = ourSupervisor();
    QVERIFY(daemon > 0 && supervisor > 0);
    service.process.kill();
    QVERIFY(service.process.waitForFinished(5000));
    ::kill(supervisor, SIGKILL);
    ::kill(daemon, SIGKILL);
    QVERIFY(QTest::qWaitFor([&] { return ::kill(daemon, 0) != 0 && ::kill(supervisor, 0) != 0; }, 5000));
    QVERIFY(resolvConf().startsWith("# ORVO:")); // nobody put it back yet

    QString why;
    QVERIFY2(service.start(&why), qPrintable(why));
    QVERIFY(client.connect());
    QVERIFY(QTest::qWaitFor([] { return resolvConf() == kOriginal; }, 10000));
    QCOMPARE(lookup("restarted.example"), QString(kLanAnswer));
}

QTEST_GUILESS_MAIN(TestDnsLeakE2e)
#include "test-dns-leak-e2e.moc"
