// A set-up result merged into the server files: which file, which keys, the
// planes, the run's credentials, and what happens when the file cannot be written.
#include "gui/profiles/server-store.h"
#include "gui/provisioning/install-merge.h"
#include "gui/provisioning/setup-codes.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QtTest>

// Apart from the answerBelongsToRun table, the tests pass a run and an answer text to
// InstallMerge::apply() and then read back the server file, the server list and lastConfig. init()
// gives them an empty store, so none depends on what another left behind.
class TestInstallMerge : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<QSettings> settings;
    // The store receives a pointer to the settings. Declared after them, it is destroyed first.
    std::unique_ptr<ServerStore> store;

    static QString json(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson()); }
    QString addServer(const QJsonObject& profile);

private slots:
    void initTestCase();
    void init();

    void firstSetUpMakesANamedServer();
    void firstSetUpMergesIntoTheSameServer();
    void resultWithoutAddressIsRefused();
    void protocolInstallCopiesOnlyItsKeys();
    void resultForAnotherServerIsRefused();
    void answerNamingAListedServerWritesNothing_data();
    void answerNamingAListedServerWritesNothing();
    void answerBelongsToRun_data();
    void answerBelongsToRun();
    void wireGuardKeepsTheOwgPlane();
    void unwritableTargetKeepsTheCurrentServer();
    void tunnelUpAndAnotherFileDisconnects();
    void removalDropsTheProtocol();
};

void TestInstallMerge::initTestCase()
{
    OrvoTest::isolateUserFolders(home);
    // init() creates QSettings with the default constructor, which finds its storage through these
    // two names, so they have to be set before it.
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestInstallMerge::init()
{
    QDir(ServerStore::serversDir()).removeRecursively();
    // unwritableTargetKeepsTheCurrentServer() leaves a plain file at this path.
    // removeRecursively() does not clear that, and the next test could not create its folder.
    QFile::remove(ServerStore::serversDir());
    settings = std::make_unique<QSettings>();
    settings->clear();
    store = std::make_unique<ServerStore>(settings.get());
}

// Writes, lists and activates the profile, so the server added last is the current one. A test
// that needs another one current calls setActiveServer() afterwards.
QString TestInstallMerge::addServer(const QJsonObject& profile)
{
    const QString path = store->writeServerFile(profile);
    store->addToServerList(path);
    store->setActiveServer(path);
    return path;
}

// An answer that also carries two values the merge must not take over: sshPassword, where the
// run's own counts, and protocol, which must not reach the file.
static QJsonObject owgResult(const QString& address)
{
    return {{"serverIpv4AddrIn", address},
            {"serverPort", 51820},
            {"privateKey", "cHJpdg=="},
            {"deviceIpv4Address", "10.8.2.2/32"},
            {"Jc", 4},
            {"H1", "77"},
            {"awgInstalled", true},
            {"sshPassword", "from the server"},
            {"protocol", "xray"}};
}

static SetupRun runOf(const QString& role, int port = 2222)
{
    return {role, QString(), "192.0.2.7", port, "  root ", "pw"};
}

void TestInstallMerge::firstSetUpMakesANamedServer()
{
    // An empty role stands for the first set-up. With nothing listed, it has to create a file,
    // list it and make it current.
    const InstallOutcome out = InstallMerge::apply(*store, runOf(""), json(owgResult("192.0.2.7")), false);
    QVERIFY2(out.ok, qPrintable(out.error));
    QVERIFY(out.isNew);
    QCOMPARE(out.next, InstallOutcome::Next::Home);
    QVERIFY(out.path.startsWith(ServerStore::serversDir() + "/server-"));
    QCOMPARE(settings->value("serverList").toStringList(), QStringList{out.path});
    QCOMPARE(settings->value("lastConfig").toString(), out.path);
    const QJsonObject p = ServerStore::configFromFile(out.path);
    QCOMPARE(p.value("serverName").toString(), QString("Server 1"));
    // The login data comes from the run: the answer says "from the server" as password, yet "pw"
    // is what must be saved.
    QCOMPARE(p.value("sshUser").toString(), QString("root"));
    QCOMPARE(p.value("sshPort").toInt(), 2222);
    QCOMPARE(p.value("sshPassword").toString(), QString("pw"));
    QVERIFY(!p.contains("protocol"));
    QVERIFY(!p.contains("plane_awg")); // a first set-up stores no plane yet
}

void TestInstallMerge::firstSetUpMergesIntoTheSameServer()
{
    const QString other = addServer({{"serverIpv4AddrIn", "192.0.2.9"}, {"serverName", "Other"}});
    const QString same = addServer({{"serverIpv4AddrIn", "192.0.2.7"}, {"serverName", "Mine"}});
    // Making the other server current first proves that the target is found by its address, not
    // taken from the current server, and that the merge then switches to it.
    store->setActiveServer(other);
    const InstallOutcome out = InstallMerge::apply(*store, runOf("awg"), json(owgResult("192.0.2.7")), false);
    QVERIFY(out.ok);
    QCOMPARE(out.path, same);
    QVERIFY(!out.isNew);
    // Still two entries: a match by address updates the listed file and adds no third one.
    QCOMPARE(settings->value("serverList").toStringList().size(), 2);
    QCOMPARE(store->currentPath(), same);
    const QJsonObject p = ServerStore::configFromFile(same);
    QCOMPARE(p.value("serverName").toString(), QString("Mine"));
    // In contrast to the empty role, awg also stores its values under plane_awg.
    QCOMPARE(p.value("plane_awg").toObject().value("Jc").toInt(), 4);
}

void TestInstallMerge::resultWithoutAddressIsRefused()
{
    QJsonObject result = owgResult("192.0.2.7");
    // Valid JSON without an address has to fail with a text for the user, and nothing may be
    // listed.
    result.remove("serverIpv4AddrIn");
    const InstallOutcome out = InstallMerge::apply(*store, runOf(""), json(result), false);
    QVERIFY(!out.ok);
    QVERIFY(!out.error.isEmpty());
    QVERIFY(settings->value("serverList").toStringList().isEmpty());
    // Not JSON: nothing to show beyond the form.
    const InstallOutcome garbage = InstallMerge::apply(*store, runOf(""), "not json", false);
    // The error is empty although the merge failed, so a caller has to test ok and cannot rely on
    // the error text to notice a failure.
    QVERIFY(!garbage.ok && garbage.error.isEmpty());
}

void TestInstallMerge::protocolInstallCopiesOnlyItsKeys()
{
    const QString path = addServer({{"serverIpv4AddrIn", "192.0.2.7"}, {"privateKey", "mine"}});
    // Two xray keys that belong to this role, mixed with keys that do not. privateKey has to stay
    // "mine", sshUser has to be the run's "root", and the kill switch, split tunnel and protocol
    // entries must not appear in the file.
    const QJsonObject result{
        {"serverIpv4AddrIn", "192.0.2.7"}, {"xrayUuid", "u"},      {"xrayPublicKey", "k"},
        {"privateKey", "theirs"},          {"sshUser", "evil"},    {"killSwitchEnabled", false},
        {"splitTunnelSites", "x"},         {"protocol", "openvpn"}};
    const InstallOutcome out = InstallMerge::apply(*store, runOf("xray"), json(result), false);
    QVERIFY(out.ok);
    QCOMPARE(out.next, InstallOutcome::Next::ServerCard);
    QCOMPARE(out.toast, QString("XRay installed successfully."));
    const QJsonObject p = ServerStore::configFromFile(path);
    QCOMPARE(p.value("xrayUuid").toString(), QString("u"));
    QCOMPARE(p.value("privateKey").toString(), QString("mine"));
    QCOMPARE(p.value("sshUser").toString(), QString("root"));
    QVERIFY(!p.contains("killSwitchEnabled") && !p.contains("splitTunnelSites") && !p.contains("protocol"));
    // The profile was added without a name, so the merge has to supply one.
    QCOMPARE(p.value("serverName").toString(), QString("Server 1"));
}

void TestInstallMerge::resultForAnotherServerIsRefused()
{
    const QString path = addServer({{"serverIpv4AddrIn", "192.0.2.7"}});
    const QJsonObject before = ServerStore::configFromFile(path);
    const InstallOutcome out = InstallMerge::apply(
        *store, runOf("ipsec"), json({{"serverIpv4AddrIn", "192.0.2.99"}, {"ipsecUser", "u"}}), false);
    QVERIFY(!out.ok);
    QCOMPARE(out.code, int(OrvoSetup::InvalidRequest));
    QVERIFY(out.error.contains("192.0.2.99"));
    QCOMPARE(ServerStore::configFromFile(path), before);
}

// A run against one server whose answer names another listed server: that
// server's keys and SSH password stay, no file is made, nothing becomes current.
void TestInstallMerge::answerNamingAListedServerWritesNothing_data()
{
    // The empty role may create files while the others update one, so the rows cover both ways of
    // writing.
    QTest::addColumn<QString>("role");
    QTest::newRow("first set-up") << "";
    QTest::newRow("owg") << "awg";
    QTest::newRow("openvpn") << "openvpn";
}

void TestInstallMerge::answerNamingAListedServerWritesNothing()
{
    QFETCH(QString, role);
    // Added first, so it is listed but not current when the merge runs. A switch to it would show
    // in currentPath().
    const QString victim = addServer({{"serverIpv4AddrIn", "198.51.100.20"},
                                      {"privateKey", "victim key"},
                                      {"sshPassword", "victim password"}});
    const QString current = addServer({{"serverIpv4AddrIn", "192.0.2.7"}});
    const QJsonObject victimBefore = ServerStore::configFromFile(victim);
    const QJsonObject currentBefore = ServerStore::configFromFile(current);
    // Folder listing and server list are compared separately: a file could be written without
    // being listed, and the other way round.
    const QStringList filesBefore = QDir(ServerStore::serversDir()).entryList(QDir::Files);
    const QStringList listBefore = settings->value("serverList").toStringList();

    SetupRun run = runOf(role);
    // Differs from the stored password, so writing the run's login data into the other server's
    // file would be noticed.
    run.secret = "attacker's password";
    QJsonObject answer = owgResult("198.51.100.20");
    // Gives the openvpn row a key of its own to copy. The base answer has none, and the row would
    // then prove less.
    answer.insert("ovpnCaCert", "theirs");
    const InstallOutcome out = InstallMerge::apply(*store, run, json(answer), false);
    QVERIFY(!out.ok);
    QCOMPARE(out.code, int(OrvoSetup::InvalidRequest));
    QVERIFY2(out.error.contains("198.51.100.20"), qPrintable(out.error));
    QCOMPARE(ServerStore::configFromFile(victim), victimBefore);
    QCOMPARE(ServerStore::configFromFile(current), currentBefore);
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files), filesBefore);
    QCOMPARE(settings->value("serverList").toStringList(), listBefore);
    QCOMPARE(store->currentPath(), current);
}

void TestInstallMerge::answerBelongsToRun_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("runHost");
    // Holds the addresses that the run's host name stands for. The test passes them in, so it does
    // not depend on a name lookup.
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<bool>("belongs");
    QTest::newRow("same address") << "192.0.2.7"
                                  << "192.0.2.7" << QStringList() << true;
    QTest::newRow("same name, any case") << "VPN.example.org"
                                         << "vpn.example.org" << QStringList() << true;
    // Both texts mean the same address, so comparing the strings is not enough.
    QTest::newRow("ipv6 in another notation") << "2001:db8::1"
                                              << "2001:0db8:0:0::1" << QStringList() << true;
    // The match is the second entry, so looking at the first address alone would fail this row.
    QTest::newRow("what the name resolves to")
        << "198.51.100.4"
        << "vpn.example.org" << QStringList{"2001:db8::4", "198.51.100.4"} << true;
    QTest::newRow("another address") << "192.0.2.99"
                                     << "192.0.2.7" << QStringList() << false;
    QTest::newRow("not among the name's addresses")
        << "192.0.2.99"
        << "vpn.example.org" << QStringList{"198.51.100.4"} << false;
    // The answer is a name here, and the list of addresses cannot vouch for another name.
    QTest::newRow("another name") << "other.example.org"
                                  << "vpn.example.org" << QStringList{"198.51.100.4"} << false;
    // An answer without an address must not count as a match.
    QTest::newRow("empty answer") << ""
                                  << "192.0.2.7" << QStringList() << false;
}

void TestInstallMerge::answerBelongsToRun()
{
    QFETCH(QString, answer);
    QFETCH(QString, runHost);
    QFETCH(QStringList, resolved);
    QFETCH(bool, belongs);
    QCOMPARE(InstallMerge::answerBelongsToRun(answer, runHost, resolved), belongs);
}

void TestInstallMerge::wireGuardKeepsTheOwgPlane()
{
    QJsonObject owg = owgResult("192.0.2.7");
    // This profile goes straight into the file without passing through apply(), so the two keys
    // that the merge would refuse are removed by hand.
    owg.remove("sshPassword");
    owg.remove("protocol");
    const QString path = addServer(owg);
    const QJsonObject wg{{"serverIpv4AddrIn", "192.0.2.7"},
                         {"serverPort", 51821},
                         {"privateKey", "d2c="},
                         {"deviceIpv4Address", "10.8.1.2/32"},
                         {"wgInstalled", true}};
    const InstallOutcome out = InstallMerge::apply(*store, runOf("wireguard"), json(wg), false);
    QVERIFY(out.ok);
    const QJsonObject p = ServerStore::configFromFile(path);
    // The file had its OWG values at the top level and no plane_awg. The merge has to save them
    // there before the new ones take their place: "cHJpdg==" moves into the plane, and "d2c="
    // becomes the top-level key.
    QCOMPARE(p.value("plane_awg").toObject().value("privateKey").toString(), QString("cHJpdg=="));
    QCOMPARE(p.value("plane_awg").toObject().value("Jc").toInt(), 4);
    // The WireGuard answer has no such keys and so would not overwrite them. They have to be
    // removed, or the top level would mix two protocols.
    QVERIFY(!p.contains("Jc") && !p.contains("awgInstalled") && !p.contains("H1"));
    QCOMPARE(p.value("plane_wireguard").toObject().value("deviceIpv4Address").toString(),
             QString("10.8.1.2/32"));
    QCOMPARE(p.value("privateKey").toString(), QString("d2c="));
}

void TestInstallMerge::unwritableTargetKeepsTheCurrentServer()
{
    const QString current = addServer({{"serverIpv4AddrIn", "192.0.2.9"}});
    QDir(ServerStore::serversDir()).removeRecursively();
    // Creating the folder fails on this even for root, whom permission bits would not stop.
    QFile blocker(ServerStore::serversDir()); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const InstallOutcome out = InstallMerge::apply(*store, runOf(""), json(owgResult("192.0.2.7")), false);
    QVERIFY(!out.ok);
    QVERIFY2(out.error.contains("could not be written"), qPrintable(out.error));
    // The settings still name the old server, so they may change only after the file has been
    // written.
    QCOMPARE(store->currentPath(), current);
    QCOMPARE(settings->value("lastConfig").toString(), current);
    QCOMPARE(settings->value("serverList").toStringList(), QStringList{current});
}

void TestInstallMerge::tunnelUpAndAnotherFileDisconnects()
{
    addServer({{"serverIpv4AddrIn", "192.0.2.9"}});
    const InstallOutcome fresh = InstallMerge::apply(*store, runOf(""), json(owgResult("192.0.2.7")), true);
    QVERIFY(fresh.ok && fresh.deactivate);
    const InstallOutcome same = InstallMerge::apply(*store, runOf("awg"), json(owgResult("192.0.2.7")), true);
    QVERIFY(same.ok && !same.deactivate);
}

void TestInstallMerge::removalDropsTheProtocol()
{
    const QString path =
        addServer({{"serverIpv4AddrIn", "192.0.2.7"}, {"ovpnInstalled", true}, {"ovpnCaCert", "c"}});
    SetupRun run = runOf("remove");
    // For the role "remove" this names the protocol to drop. The answer text is not JSON, and the
    // merge has to succeed without it.
    run.removalTarget = "openvpn";
    const InstallOutcome out = InstallMerge::apply(*store, run, "not read", false);
    QVERIFY(out.ok);
    QCOMPARE(out.next, InstallOutcome::Next::ServerCard);
    QCOMPARE(out.toast, QString("OpenVPN has been removed from the server '192.0.2.7'"));
    QVERIFY(!ServerStore::configFromFile(path).contains("ovpnCaCert"));
}

// A QCoreApplication is enough here, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestInstallMerge)
#include "test-install-merge.moc"
