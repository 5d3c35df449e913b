// End to end (e2e): needs root for network namespaces, Debian's openvpn,
// openssl and socat; skips otherwise. Our backend connects over UDP to a real
// openvpn server in the peer namespace, whose CA, certificates and static key
// are made here, and carries traffic under its routes and kill switch.
#include "platform/tuntap-adapter.h"
#include "service/backends/openvpn-backend.h"
#include "tests/support/leak-counters.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using OrvoTest::LeakCounters;
using OrvoTest::NetLab;

namespace {

constexpr const char* kServerTunnel = "198.51.100.1";
constexpr const char* kClientTunnel = "198.51.100.2";

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

bool processGone(qint64 pid)
{
    return pid > 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The server's certificate carries the name the client verifies
// (verify-x509-name orvo-server) and the server purpose (remote-cert-tls).
const char* const kExtensions = "[server]\n"
                                "basicConstraints=CA:FALSE\n"
                                "keyUsage=critical,digitalSignature,keyAgreement\n"
                                "extendedKeyUsage=serverAuth\n"
                                "[client]\n"
                                "basicConstraints=CA:FALSE\n"
                                "keyUsage=critical,digitalSignature,keyAgreement\n"
                                "extendedKeyUsage=clientAuth\n";

const char* const kServerConfig = "port 1194\n"
                                  "proto udp\n"
                                  "dev ovs0\n"
                                  "dev-type tun\n"
                                  "topology subnet\n"
                                  "server 198.51.100.0 255.255.255.0\n"
                                  "ca ca.crt\n"
                                  "cert server.crt\n"
                                  "key server.key\n"
                                  "dh none\n"
                                  "tls-auth ta.key 0\n"
                                  "data-ciphers AES-256-GCM\n"
                                  "auth SHA256\n"
                                  "disable-dco\n"
                                  "tun-mtu 1420\n"
                                  "keepalive 2 10\n"
                                  // What the client must not take: routing and MTU are the service's.
                                  "push \"redirect-gateway def1\"\n"
                                  "push \"tun-mtu 1300\"\n"
                                  "verb 3\n";

// A test CA, server and client, an openvpn server and a DNS responder in
// the lab's peer namespace.
class OpenVpnServerLab
{
public:
    ~OpenVpnServerLab() { stop(); }
    bool start(QString* why);
    void stop();
    OrvoProto::InterfaceConfig clientProfile() const;

    NetLab lab;

private:
    bool makePki(QString* why);
    bool run(const QStringList& command, QString* why);
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QProcess* server = nullptr;
    QProcess* dns = nullptr;
};

bool OpenVpnServerLab::run(const QStringList& command, QString* why)
{
    QByteArray out;
    if (NetLab::run(command, &out) == 0) return true;
    *why = QStringLiteral("'%1' failed: %2").arg(command.join(' '), QString::fromLocal8Bit(out));
    return false;
}

bool OpenVpnServerLab::makePki(QString* why)
{
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!writeText(file("ext.cnf"), kExtensions) ||
        !run(QStringList{"openssl", "req", "-x509"} + ec +
                 QStringList{"-keyout", file("ca.key"), "-out", file("ca.crt"), "-days", "2", "-subj",
                             "/CN=orvo-test-ca", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                             "keyUsage=critical,keyCertSign,cRLSign"},
             why))
        return false;
    for (const QString& role : {QStringLiteral("server"), QStringLiteral("client")}) {
        const QString name = role == "server" ? "orvo-server" : "orvo-client";
        if (!run(QStringList{"openssl", "req"} + ec +
                     QStringList{"-keyout", file(role + ".key"), "-out", file(role + ".csr"), "-subj",
                                 "/CN=" + name},
                 why) ||
            !run({"openssl", "x509", "-req", "-in", file(role + ".csr"), "-CA", file("ca.crt"), "-CAkey",
                  file("ca.key"), "-CAcreateserial", "-out", file(role + ".crt"), "-days", "2", "-extfile",
                  file("ext.cnf"), "-extensions", role},
                 why))
            return false;
    }
    return run({"openvpn", "--genkey", "secret", file("ta.key")}, why);
}

bool OpenVpnServerLab::start(QString* why)
{
    if (!dir.isValid() || !lab.start(why) || !makePki(why)) return false;
    if (!writeText(file("server.conf"), kServerConfig) || !writeText(file("flags"), "\x81\x80")) {
        *why = QStringLiteral("cannot write the server's files");
        return false;
    }
    server = lab.startInPeer(
        {"openvpn", "--cd", dir.path(), "--config", "server.conf", "--log", file("server.log")});
    QElapsedTimer t;
    t.start();
    while (!readText(file("server.log")).contains("Initialization Sequence Completed")) {
        if (t.elapsed() > 10000 || server->state() != QProcess::Running) {
            *why = QStringLiteral("the openvpn server did not start: %1").arg(readText(file("server.log")));
            return false;
        }
        QTest::qWait(50);
    }
    // Echoes each query back as its answer (response bit set), gathered in a
    // file first so that socat sends it as one datagram.
    dns = lab.startInPeer(
        {"socat", "-T2", "UDP4-RECVFROM:53,fork",
         QStringLiteral("SYSTEM:f=%1/answer.$$; { dd bs=2 count=1; dd bs=2 count=1 of=/dev/null; "
                        "cat %1/flags; cat; } >$f 2>/dev/null; cat $f; rm -f $f")
             .arg(dir.path())});
    return true;
}

void OpenVpnServerLab::stop()
{
    for (QProcess** p : {&server, &dns}) {
        if (!*p) continue;
        (*p)->kill();
        (*p)->waitForFinished(5000);
        delete *p;
        *p = nullptr;
    }
}

OrvoProto::InterfaceConfig OpenVpnServerLab::clientProfile() const
{
    OrvoProto::InterfaceConfig p;
    p.protocol = "openvpn";
    p.ovpnTransport = "udp";
    p.serverIpv4AddrIn = NetLab::kPeer4;
    p.ovpnServerPort = 1194;
    p.ovpnCaCert = readText(file("ca.crt"));
    p.ovpnClientCert = readText(file("client.crt"));
    p.ovpnClientKey = readText(file("client.key"));
    p.ovpnTaKey = readText(file("ta.key"));
    p.primaryDnsServer = kServerTunnel;
    p.killSwitchEnabled = true;
    return p;
}

} // namespace

class TestOpenVpnE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tunnelCarriesTraffic();
    void killedOpenVpnCleansUp();
    void adapterLeftUpIsFlushed();

private:
    void expectCleanTable();

    QTemporaryDir root;
    OpenVpnServerLab server;
    QByteArray baseRoutes;
    QByteArray baseTables;
};

void TestOpenVpnE2e::initTestCase()
{
    for (const char* program : {"openvpn", "openssl", "socat"})
        if (QStandardPaths::findExecutable(program).isEmpty() &&
            QStandardPaths::findExecutable(program, {"/usr/sbin"}).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (Debian package of that name)").arg(program)));
    OrvoTest::isolateFolders(root);
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    QVERIFY2(LeakCounters::install(server.lab, "1194", "tunnel", &why), qPrintable(why));
    baseRoutes = NetLab::output({"ip", "route"});
    baseTables = NetLab::output({"nft", "list", "tables"});
}

void TestOpenVpnE2e::expectCleanTable()
{
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO-OVPN"));
}

void TestOpenVpnE2e::tunnelCarriesTraffic()
{
    OpenVpnBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    b.activate(server.clientProfile());
    QVERIFY2(failures.isEmpty() && up.count() == 1, qPrintable(b.logs()));
    QCOMPARE(up.first().first().toString(), QString(NetLab::kPeer4));
    const qint64 pid = b.openVpnPid();
    QVERIFY(pid > 0);

    // The pushed address on "ORVO-OVPN", and traffic through it.
    const QByteArray address = NetLab::output({"ip", "-o", "-4", "addr", "show", "dev", "ORVO-OVPN"});
    QVERIFY2(address.contains(QByteArray("inet ") + kClientTunnel + "/24"), address.constData());
    QVERIFY(NetLab::output({"ip", "route", "get", kServerTunnel}).contains("dev ORVO-OVPN"));
    QVERIFY2(NetLab::ping(kServerTunnel), qPrintable(b.logs()));
    const QByteArray routes = NetLab::output({"ip", "route"});
    QVERIFY2(routes.contains("0.0.0.0/1 dev ORVO-OVPN"), routes.constData());
    QVERIFY(routes.contains("128.0.0.0/1 dev ORVO-OVPN"));
    QVERIFY2(!routes.contains("via 198.51.100."), routes.constData()); // no pushed redirect-gateway
    QVERIFY(NetLab::output({"ip", "-o", "link", "show", "ORVO-OVPN"}).contains(" mtu 1420 "));
    const QByteArray ovpnLog = readText(root.filePath("programdata/ovpn-run.log")).toUtf8();
    QVERIFY2(ovpnLog.contains("Pushed option removed by filter: 'redirect-gateway def1'"),
             ovpnLog.constData());
    QVERIFY(ovpnLog.contains("Pushed option removed by filter: 'tun-mtu 1300'"));
    QVERIFY(NetLab::output({"nft", "list", "tables"}).size() > baseTables.size());
    const QString log = b.logs();
    QVERIFY2(log.contains("transport endpoint: v4 192.0.2.2:1194 (udp direct)"), qPrintable(log));
    QVERIFY2(log.contains("tunnel DNS answered in "), qPrintable(log));
    QVERIFY(log.contains("openvpn tunnel active: server 192.0.2.2 — udp direct :1194"));
    QTRY_VERIFY(b.logs().contains("watchdog: monitoring 1 process handles (xray-host present: no)"));

    const QJsonObject s = b.status();
    QCOMPARE(s.value("connected").toBool(), true);
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("backend").toString(), QStringLiteral("openvpn"));
    QCOMPARE(s.value("server").toString(), QString(NetLab::kPeer4));
    QVERIFY(!s.contains("rxBytes"));

    // With the kill switch on nothing but openvpn's datagrams leaves.
    const auto before = LeakCounters::read(server.lab);
    LeakCounters::sendOutsideTheTunnel();
    QVERIFY(NetLab::ping(kServerTunnel));
    const auto during = LeakCounters::read(server.lab);
    for (const char* kind : {"udp", "other", "v6"})
        QVERIFY2(during.value(kind) == before.value(kind), kind);
    QVERIFY(during.value("tunnel") > before.value("tunnel"));

    // A second activation leaves the running tunnel alone.
    b.activate(server.clientProfile());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 1);
    QVERIFY(b.logs().endsWith("activate ignored: already active"));
    QVERIFY(NetLab::ping(kServerTunnel));

    QSignalSpy down(&b, &VpnBackend::disconnected);
    b.deactivate();
    QCOMPARE(down.count(), 1);
    expectCleanTable();
    QVERIFY(processGone(pid));
    const QString faults = OrvoTest::logModeFaults({root.filePath("programdata/tunnel-daemon.log")},
                                                   {root.filePath("programdata/ovpn-run.log")});
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QCOMPARE(b.status().value("connected").toBool(), false);
    // Traffic leaves through the physical interface again.
    QVERIFY(NetLab::ping(NetLab::kPeer4));
    LeakCounters::sendOutsideTheTunnel();
    const auto after = LeakCounters::read(server.lab);
    for (const char* kind : {"udp", "other", "v6"})
        QVERIFY2(after.value(kind) > during.value(kind), kind);
}

void TestOpenVpnE2e::killedOpenVpnCleansUp()
{
    // Left disabled by an earlier run: re-enabled, not made twice.
    QCOMPARE(OrvoPlatform::TuntapAdapter::create(OpenVpnBackend::kAdapterName), 0);
    QList<QString> events; // outlives the backend, whose destructor still emits
    OpenVpnBackend b;
    connect(&b, &VpnBackend::backendFailure, this,
            [&](int code) { events << QStringLiteral("failure %1").arg(code); });
    connect(&b, &VpnBackend::disconnected, this, [&] { events << QStringLiteral("disconnected"); });
    b.activate(server.clientProfile());
    QVERIFY2(b.status().value("connected").toBool(), qPrintable(b.logs()));
    QVERIFY(b.logs().contains("ORVO-OVPN adapter disabled — re-enabling\nORVO-OVPN adapter re-enabled"));
    QVERIFY(NetLab::ping(kServerTunnel));
    QTRY_VERIFY(b.logs().contains("watchdog: monitoring 1 process handles"));

    const qint64 pid = b.openVpnPid();
    QCOMPARE(NetLab::run({"kill", "-9", QString::number(pid)}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(events, QList<QString>({"failure 701", "disconnected"}), 10000);
    QVERIFY(b.logs().contains("openvpn/xrayhost died mid-session — emergency cleanup"));
    QCOMPARE(b.status().value("connected").toBool(), false);
    expectCleanTable();
    QVERIFY(processGone(pid));
    QVERIFY(NetLab::ping(NetLab::kPeer4));

    b.deactivate();
    QCOMPARE(events.last(), QStringLiteral("disconnected"));
    QVERIFY(b.logs().contains("openvpn stopped"));
    expectCleanTable();
}

// An adapter an earlier session left up still holds its old address: it is
// flushed before openvpn uses the adapter, so only the pushed one remains.
void TestOpenVpnE2e::adapterLeftUpIsFlushed()
{
    QCOMPARE(OrvoPlatform::TuntapAdapter::create(OpenVpnBackend::kAdapterName), 0);
    QCOMPARE(OrvoPlatform::TuntapAdapter::setEnabled(OpenVpnBackend::kAdapterName, true), 0);
    QCOMPARE(NetLab::run({"ip", "addr", "add", "198.51.100.200/24", "dev", "ORVO-OVPN"}), 0);
    OpenVpnBackend b;
    b.activate(server.clientProfile());
    QVERIFY2(b.status().value("connected").toBool(), qPrintable(b.logs()));
    const QByteArray address = NetLab::output({"ip", "-o", "-4", "addr", "show", "dev", "ORVO-OVPN"});
    QVERIFY2(!address.contains("198.51.100.200"), address.constData());
    QVERIFY(address.contains(QByteArray("inet ") + kClientTunnel + "/24"));
    QVERIFY(b.logs().contains("ORVO-OVPN: old addresses flushed (1)"));
    QVERIFY(NetLab::ping(kServerTunnel));
    b.deactivate();
    expectCleanTable();
}

QTEST_GUILESS_MAIN(TestOpenVpnE2e)
#include "test-openvpn-e2e.moc"
