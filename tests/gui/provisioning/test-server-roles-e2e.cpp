// End to end (e2e): a server that really serves. The server is a network
// namespace running sshd, whose docker stand-in builds the tunnel image from
// its Dockerfile (the rig's own packages for apt-get) and runs its entrypoint
// with the state folder; behind it a third namespace plays the internet (a
// host at 203.0.113.80, reachable only through the server). Set-up goes
// through the real SshRunner and merge, the merged profile through the real
// orvo-service; the internet host sees the server's own address. Root only;
// skips otherwise.
#include "gui/profiles/server-store.h"
#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/install-merge.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/setup-header.h"
#include "gui/provisioning/ssh-runner.h"
#include "tests/gui/provisioning/ssh-rig.h"
#include "tests/service/backends/console-service.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryFile>
#include <QtTest>

#include <unistd.h>

using OrvoTest::NetLab;
using OrvoTest::SshRig;

namespace {

const QString kPassword = QStringLiteral("rig p%ss 'word");
constexpr char kServer[] = "192.0.2.2";          // the server on the client's link
constexpr char kServerOutside[] = "203.0.113.1"; // the server's own address towards the internet
constexpr char kInternetHost[] = "203.0.113.80";

struct RunOutcome
{
    bool ok = false;
    QString json;
    QString reason;
    QStringList lines;
};

} // namespace

class TestServerRolesE2e : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    QTemporaryDir home;
    NetLab lab;
    QString internet;
    std::unique_ptr<SshRig> rig;
    OrvoTest::ConsoleService service;
    OrvoTest::ControlClient control;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ServerStore> store;
    QString serverFile;
    int attempt = 0;

    bool makeInternet(QString* why);
    RunOutcome runScript(const QString& role, const QString& scriptPath, const QString& extra = {});
    RunOutcome setUp(const QString& role, const QString& extra = {});
    RunOutcome serverCommand(const QString& command);
    int inServer(const QStringList& command, QByteArray* out = nullptr) const;
    bool connectWith(const QJsonObject& profile);
    // Sets the role up through the runner and the merge, then waits for its
    // plane's NAT on the server; the merge's outcome lands in `merged`.
    void installRole(const QString& role, const QString& extra, const QString& plane, const QString& subnet,
                     InstallOutcome* merged, QByteArray* nat);
    // Connects the owner's profile (kill switch off: this machine's SSH to the
    // server must stay possible) and checks that the internet host sees the server.
    void ownerReachesTheInternet(QJsonObject owner, int pingMs);
    QString seenSource(int bytes);
    bool sharedPeerUp(const QJsonObject& peer, const QString& serverKey, QString* why);
    qint64 sharedHandshake();
    void sharedPeerDown();
    // A plain openvpn client with a shared user's file: true when it completes its login.
    bool sharedOpenVpnLogsIn(const QByteArray& config, QString* log);
    QString sharedLink;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wireGuardCarriesTrafficAndShares();
    void openVpnUdpCarriesTrafficAndRevokes();
    void ipsecCarriesTraffic();
    void owgCarriesTraffic();
};

int TestServerRolesE2e::inServer(const QStringList& command, QByteArray* out) const
{
    return lab.runInPeer(command, out);
}

// The internet: a namespace behind the server, whose only way back to the
// clients' networks would be the server's NAT.
bool TestServerRolesE2e::makeInternet(QString* why)
{
    internet = QStringLiteral("orvo-inet-%1").arg(::getpid());
    NetLab::run({"ip", "netns", "del", internet});
    const QList<QStringList> steps = {
        {"ip", "netns", "add", internet},
        {"ip", "-n", lab.peerNamespace(), "link", "add", "wan0", "type", "veth", "peer", "name", "wan1",
         "netns", internet},
        {"ip", "-n", lab.peerNamespace(), "addr", "add", QString(kServerOutside) + "/24", "dev", "wan0"},
        {"ip", "-n", lab.peerNamespace(), "link", "set", "wan0", "up"},
        {"ip", "-n", lab.peerNamespace(), "route", "add", "default", "via", kInternetHost, "dev", "wan0"},
        {"ip", "-n", internet, "link", "set", "lo", "up"},
        {"ip", "-n", internet, "addr", "add", QString(kInternetHost) + "/24", "dev", "wan1"},
        {"ip", "-n", internet, "link", "set", "wan1", "up"},
    };
    for (const QStringList& step : steps) {
        if (NetLab::run(step) != 0) {
            *why = QStringLiteral("'%1' failed").arg(step.join(' '));
            return false;
        }
    }
    return true;
}

void TestServerRolesE2e::initTestCase()
{
    QVERIFY(root.isValid() && home.isValid());
    OrvoTest::isolateFolders(root);
    OrvoTest::isolateUserFolders(home);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVO"));
    QCoreApplication::setApplicationName(QStringLiteral("orvo-gui"));
    QString why;
    if (!OrvoTest::ConsoleService::prepareHost(&why)) QSKIP(qPrintable(why));
    for (const char* tool : {"sshd", "socat", "nsenter", "nft"}) {
        if (QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1").arg(tool)));
    }
    QVERIFY2(lab.start(&why, true), qPrintable(why));
    QVERIFY2(makeInternet(&why), qPrintable(why));
    // Without the server's NAT the internet host is out of reach.
    QVERIFY(!NetLab::ping(kInternetHost));
    rig = std::make_unique<SshRig>(kPassword);
    rig->placeIn(lab.peerNamespace(), kServer);
    rig->realDocker = true;
    QVERIFY2(rig->start(&why), qPrintable(why));
    HostKeyPins::pin(kServer, rig->hostFingerprint());
    QVERIFY2(service.start(&why), qPrintable(why));
    QVERIFY(control.connect());
    settings = std::make_unique<QSettings>();
    store = std::make_unique<ServerStore>(settings.get());
    // The server is listed (as after a first set-up); protocols merge into its file.
    serverFile = store->writeServerFile({{"serverIpv4AddrIn", kServer}, {"serverName", "Rig"}});
    QVERIFY(!serverFile.isEmpty());
    store->addToServerList(serverFile);
    store->setActiveServer(serverFile);
}

void TestServerRolesE2e::cleanupTestCase()
{
    sharedPeerDown();
    control.send({{"type", "deactivate"}});
    service.stopWithSupervisor();
    rig.reset();
    if (!internet.isEmpty()) NetLab::run({"ip", "netns", "del", internet});
}

RunOutcome TestServerRolesE2e::runScript(const QString& role, const QString& scriptPath, const QString& extra)
{
    RunOutcome r;
    bool finished = false;
    SshRunner runner;
    runner.scriptPath = scriptPath;
    runner.envExtra = extra;
    connect(&runner, &SshRunner::logLine, this, [&](const QString& line) { r.lines << line; });
    connect(&runner, &SshRunner::succeeded, this, [&](const QString& json) {
        finished = r.ok = true;
        r.json = json;
    });
    connect(&runner, &SshRunner::failed, this, [&](const QString& reason, int code) {
        finished = true;
        r.reason = QStringLiteral("%1 %2").arg(code).arg(reason);
    });
    runner.start(kServer, SshRig::kPort, "root", kPassword, role);
    QTest::qWaitFor([&] { return finished; }, 240000);
    return r;
}

RunOutcome TestServerRolesE2e::setUp(const QString& role, const QString& extra)
{
    return runScript(role, QStringLiteral(ORVO_BIN_DIR "/orvo-install.sh"), extra);
}

// One orvo-server command on the server, its JSON handed back as the run's result.
RunOutcome TestServerRolesE2e::serverCommand(const QString& command)
{
    QTemporaryFile script;
    script.open();
    script.write(QStringLiteral("out=$(/opt/vpnbox/orvo/bin/orvo-server %1 </dev/null)\n"
                                "printf 'ORVOCONFIG:%s\\n' \"$(printf '%s' \"$out\" | base64 -w0)\"\n")
                     .arg(command)
                     .toUtf8());
    script.close();
    return runScript(QStringLiteral("awg"), script.fileName());
}

bool TestServerRolesE2e::connectWith(const QJsonObject& profile)
{
    QJsonObject frame = profile;
    frame.insert("type", "activate");
    frame.insert("attempt", ++attempt);
    control.send(frame);
    const QJsonObject up = control.waitFor("connected", 30000);
    if (up.value("attempt").toInt() == attempt) return true;
    qWarning() << "not connected:" << control.status();
    qWarning().noquote() << rig->containerLog("orvo-awg").right(6000);
    return false;
}

// A TCP transfer of `bytes` to the internet host; its answer names the source it saw.
QString TestServerRolesE2e::seenSource(int bytes)
{
    QProcess listener;
    listener.start("ip", {"netns", "exec", internet, "socat", "-T10", "TCP-LISTEN:8080,reuseaddr",
                          "SYSTEM:echo $SOCAT_PEERADDR; wc -c"});
    QTest::qWaitFor(
        [&] {
            QByteArray out;
            NetLab::run({"ip", "netns", "exec", internet, "ss", "-ltn", "sport", "= :8080"}, &out);
            return out.contains("8080");
        },
        5000);
    QProcess client;
    client.start(
        "sh",
        {"-c",
         QStringLiteral("head -c %1 /dev/zero | socat -t10 - TCP:%2:8080").arg(bytes).arg(kInternetHost)});
    client.waitForFinished(30000);
    listener.waitForFinished(5000);
    if (listener.state() != QProcess::NotRunning) listener.kill();
    listener.waitForFinished(2000);
    return QString::fromUtf8(client.readAllStandardOutput()).simplified();
}

// The shared user's own client beside the owner's tunnel: wireguard-go with the
// peer's keys, routing only the server's tunnel address.
bool TestServerRolesE2e::sharedPeerUp(const QJsonObject& peer, const QString& serverKey, QString* why)
{
    sharedLink = QStringLiteral("orvos%1").arg(::getpid());
    QTemporaryFile conf;
    conf.open();
    conf.write(QStringLiteral("[Interface]\nPrivateKey = %1\n[Peer]\nPublicKey = %2\nPresharedKey = %3\n"
                              "Endpoint = %4:51821\nAllowedIPs = 10.8.1.1/32\n")
                   .arg(peer.value("privateKey").toString(), serverKey, peer.value("presharedKey").toString(),
                        kServer)
                   .toUtf8());
    conf.close();
    const QList<QStringList> steps = {
        {"wireguard-go", sharedLink},
        {"wg", "setconf", sharedLink, conf.fileName()},
        {"ip", "addr", "add", peer.value("address").toString(), "dev", sharedLink},
        {"ip", "link", "set", sharedLink, "up"},
        // Beside the owner's route to the same address, for sockets bound to this link.
        {"ip", "route", "add", "10.8.1.1/32", "dev", sharedLink, "metric", "50"},
    };
    for (const QStringList& step : steps) {
        if (NetLab::run(step) != 0) {
            *why = step.join(' ');
            return false;
        }
    }
    return true;
}

qint64 TestServerRolesE2e::sharedHandshake()
{
    NetLab::ping("10.8.1.1", {"-I", sharedLink});
    const QByteArray out = NetLab::output({"wg", "show", sharedLink, "latest-handshakes"});
    const QList<QByteArray> fields = out.simplified().split(' ');
    return fields.size() == 2 ? fields[1].toLongLong() : 0;
}

void TestServerRolesE2e::sharedPeerDown()
{
    if (!sharedLink.isEmpty()) NetLab::run({"ip", "link", "del", sharedLink});
}

void TestServerRolesE2e::installRole(const QString& role, const QString& extra, const QString& plane,
                                     const QString& subnet, InstallOutcome* merged, QByteArray* nat)
{
    QElapsedTimer clock;
    clock.start();
    const RunOutcome installed = setUp(role, extra);
    QVERIFY2(installed.ok, qPrintable(installed.reason + " / " + installed.lines.join(" | ").right(3000)));
    qInfo("%s set-up took %lld ms", qPrintable(role), clock.elapsed());
    const SetupRun run{plane, {}, kServer, SshRig::kPort, "root", kPassword};
    *merged = InstallMerge::apply(*store, run, installed.json, false);
    QVERIFY2(merged->ok, qPrintable(merged->error));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return inServer({"nft", "list", "table", "inet", "orvo"}, nat) == 0;
        },
        10000));
    QVERIFY2(nat->contains(subnet.toUtf8()), nat->constData());
}

void TestServerRolesE2e::ownerReachesTheInternet(QJsonObject owner, int pingMs)
{
    owner.insert("killSwitchEnabled", false);
    QVERIFY2(connectWith(owner), qPrintable(rig->containerLog("orvo-awg").right(3000)));
    QVERIFY(QTest::qWaitFor([] { return NetLab::ping(kInternetHost); }, pingMs));
    QCOMPARE(seenSource(1 << 20), QStringLiteral("%1 %2").arg(kServerOutside).arg(1 << 20));
}

void TestServerRolesE2e::wireGuardCarriesTrafficAndShares()
{
    // The plane and its NAT are up on the server.
    InstallOutcome merged;
    QByteArray nat;
    installRole("wireguard", {}, "wireguard", "10.8.1.0/24", &merged, &nat);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(merged.path, serverFile);
    QVERIFY2(nat.contains("masquerade") && nat.contains("maxseg"), nat.constData());

    // The users are managed while the owner stays connected.
    QJsonObject owner = ServerStore::configFromFile(serverFile);
    owner.insert("protocol", "wireguard");
    ownerReachesTheInternet(owner, 10000);
    if (QTest::currentTestFailed()) return;

    // A shared user: its own peer, handshaking while the owner stays connected.
    const RunOutcome added = serverCommand("wg peer add --id anna");
    QVERIFY2(added.ok, qPrintable(added.reason));
    const QJsonObject anna = QJsonDocument::fromJson(added.json.toUtf8()).object();
    QVERIFY(anna.value("address").toString().startsWith("10.8.1."));
    QByteArray peers;
    QVERIFY(QTest::qWaitFor(
                [&] {
                    peers.clear();
                    inServer({"nsenter", "-t", rig->containerPid("orvo-awg"), "-m", "--", "wg", "show", "wg",
                              "peers"},
                             &peers);
                    return peers.trimmed().split('\n').size() == 2;
                },
                10000) ||
            (qWarning() << peers << added.lines << rig->containerLog("orvo-awg"), false));
    QString why;
    QVERIFY2(sharedPeerUp(anna, owner.value("serverPublicKey").toString(), &why), qPrintable(why));
    QVERIFY(QTest::qWaitFor([&] { return sharedHandshake() > 0; }, 15000));
    QVERIFY(NetLab::ping(kInternetHost)); // the owner's session stayed

    // Revoked: the shared user is gone from the plane, the owner still connected.
    const RunOutcome removed = serverCommand("wg peer rm anna");
    QVERIFY2(removed.ok, qPrintable(removed.reason));
    QVERIFY(QTest::qWaitFor(
        [&] {
            peers.clear();
            inServer(
                {"nsenter", "-t", rig->containerPid("orvo-awg"), "-m", "--", "wg", "show", "wg", "peers"},
                &peers);
            return peers.trimmed().split('\n').size() == 1;
        },
        10000));
    QVERIFY(NetLab::ping(kInternetHost));
    QCOMPARE(seenSource(4096), QStringLiteral("%1 4096").arg(kServerOutside));
    // The revoked profile no longer completes a handshake (a fresh client, no old session).
    sharedPeerDown();
    QVERIFY2(sharedPeerUp(anna, owner.value("serverPublicKey").toString(), &why), qPrintable(why));
    QElapsedTimer refused;
    refused.start();
    while (refused.elapsed() < 6000) {
        QCOMPARE(sharedHandshake(), 0);
        QTest::qWait(500);
    }
    sharedPeerDown();
    QVERIFY(NetLab::ping(kInternetHost));

    // Uninstall: the plane, its container and its NAT go.
    control.send({{"type", "deactivate"}});
    control.waitFor("disconnected", 10000);
    const RunOutcome uninstalled = setUp("remove", "ORVO_REMOVE_ROLE=wireguard\n");
    QVERIFY2(uninstalled.ok, qPrintable(uninstalled.reason));
    QVERIFY(rig->containerPid("orvo-awg").isEmpty());
    QCOMPARE(inServer({"nft", "list", "table", "inet", "orvo"}), 1);
    QByteArray links;
    inServer({"ip", "-o", "link"}, &links);
    QVERIFY2(!links.contains(" wg:"), links.constData());
}

bool TestServerRolesE2e::sharedOpenVpnLogsIn(const QByteArray& config, QString* log)
{
    QTemporaryFile file;
    file.open();
    file.write(config);
    file.close();
    // Beside the owner's tunnel: no routes or addresses of its own, its TUN named uniquely.
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start("openvpn",
                 {"--config", file.fileName(), "--dev", QStringLiteral("orvob%1").arg(::getpid()),
                  "--dev-type", "tun", "--route-noexec", "--ifconfig-noexec", "--pull-filter", "ignore",
                  "redirect-gateway", "--connect-retry-max", "1", "--hand-window", "10", "--verb", "3"});
    bool done = false;
    bool in = false;
    QTest::qWaitFor(
        [&] {
            *log += QString::fromUtf8(client.readAll());
            in = log->contains("Initialization Sequence Completed");
            done = in || log->contains("tls-error") || log->contains("AUTH_FAILED") ||
                   client.state() == QProcess::NotRunning;
            return done;
        },
        30000);
    client.terminate();
    if (!client.waitForFinished(5000)) client.kill();
    client.waitForFinished(2000);
    return in;
}

void TestServerRolesE2e::openVpnUdpCarriesTrafficAndRevokes()
{
    InstallOutcome merged;
    QByteArray nat;
    installRole("openvpn", SetupHeader::ovpnLines("udp", 1194), "openvpn", "10.8.3.0/24", &merged, &nat);
    if (QTest::currentTestFailed()) return;
    QJsonObject owner = ServerStore::configFromFile(serverFile);
    owner.insert("protocol", "openvpn");
    ownerReachesTheInternet(owner, 15000);
    if (QTest::currentTestFailed()) return;

    // A shared user logs in beside the owner; once revoked, its login fails and the owner stays.
    const RunOutcome added = serverCommand("openvpn user add --id bob");
    QVERIFY2(added.ok, qPrintable(added.reason));
    const QByteArray bob = QByteArray::fromBase64(
        QJsonDocument::fromJson(added.json.toUtf8()).object().value("ovpnBase64").toString().toLatin1());
    QVERIFY(bob.contains("BEGIN CERTIFICATE"));
    QString log;
    QVERIFY2(sharedOpenVpnLogsIn(bob, &log), qPrintable(log.right(600)));
    QVERIFY(NetLab::ping(kInternetHost));
    const RunOutcome removed = serverCommand("openvpn user rm bob");
    QVERIFY2(removed.ok, qPrintable(removed.reason));
    log.clear();
    QVERIFY2(!sharedOpenVpnLogsIn(bob, &log), qPrintable(log.right(600)));
    QVERIFY(NetLab::ping(kInternetHost));
    QCOMPARE(seenSource(4096), QStringLiteral("%1 4096").arg(kServerOutside));

    control.send({{"type", "deactivate"}});
    control.waitFor("disconnected", 10000);
    const RunOutcome uninstalled = setUp("remove", SetupHeader::removalLines("openvpn"));
    QVERIFY2(uninstalled.ok, qPrintable(uninstalled.reason));
    QVERIFY(rig->containerPid("orvo-awg").isEmpty());
    QCOMPARE(inServer({"nft", "list", "table", "inet", "orvo"}), 1);
}

void TestServerRolesE2e::ipsecCarriesTraffic()
{
    InstallOutcome merged;
    QByteArray nat;
    installRole("ipsec", {}, "ipsec", "10.8.4.0/24", &merged, &nat);
    if (QTest::currentTestFailed()) return;
    QJsonObject owner = ServerStore::configFromFile(serverFile);
    owner.insert("protocol", "ipsec");
    ownerReachesTheInternet(owner, 15000);
    if (QTest::currentTestFailed()) return;

    control.send({{"type", "deactivate"}});
    control.waitFor("disconnected", 10000);
    const RunOutcome uninstalled = setUp("remove", SetupHeader::removalLines("ipsec"));
    QVERIFY2(uninstalled.ok, qPrintable(uninstalled.reason));
    QVERIFY(rig->containerPid("orvo-awg").isEmpty());
    QCOMPARE(inServer({"nft", "list", "table", "inet", "orvo"}), 1);
}

// The first set-up's plane: the image compiles orvo-owg-server from the carried
// source and runs the plane with its obfuscation; the client's profile has the same.
void TestServerRolesE2e::owgCarriesTraffic()
{
    // The first OWG set-up builds the tunnel image and compiles the server.
    InstallOutcome merged;
    QByteArray nat;
    installRole("awg", {}, "", "10.8.2.0/24", &merged, &nat);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(merged.path, serverFile);
    QJsonObject owner = ServerStore::configFromFile(serverFile);
    QVERIFY(owner.value("Jc").toInt() > 0 && owner.contains("H1"));
    ownerReachesTheInternet(owner, 15000);
    if (QTest::currentTestFailed()) return;
    QByteArray show;
    inServer({"nsenter", "-t", rig->containerPid("orvo-awg"), "-m", "--", "orvo-owg-server", "show", "awg"},
             &show);
    // The server lists the owner's peer.
    QCOMPARE(show.trimmed().split('\n').size(), 1);
    QCOMPARE(show.split('\t').size(), 5);

    control.send({{"type", "deactivate"}});
    control.waitFor("disconnected", 10000);
    const RunOutcome uninstalled = setUp("remove", SetupHeader::removalLines("awg"));
    QVERIFY2(uninstalled.ok, qPrintable(uninstalled.reason));
    QVERIFY(rig->containerPid("orvo-awg").isEmpty());
    QCOMPARE(inServer({"nft", "list", "table", "inet", "orvo"}), 1);
}

QTEST_GUILESS_MAIN(TestServerRolesE2e)
#include "test-server-roles-e2e.moc"
