// Server files on disk and the server list: sealing, naming, the current server,
// failover weights, and the protocol operations that rewrite a server file.
#include "common/sealed-blob.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/json-helpers.h"
#include "gui/profiles/server-store.h"
#include "platform/user-key-seal.h"
#include "tests/gui/profiles/profile-fixtures.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using OrvoTest::json;

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file.
// sealFailureWritesNothing() relies on this: empty saved bytes mean there was no key to put back.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes straight to disk, past ServerStore, so a test can plant plain JSON or a blob sealed under
// another key. WriteOnly truncates, so old contents never trail behind shorter new ones. It has to
// stay void because QVERIFY and QCOMPARE leave the function with a bare return.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

const char* const kPlanes = R"({"protocol":"wireguard","deviceIpv4Address":"10.8.1.2/32","privateKey":"W",
    "wgInstalled":true,"awgInstalled":true,"serverIpv4AddrIn":"h",
    "plane_awg":{"deviceIpv4Address":"10.8.2.2/32","privateKey":"A","Jc":4,"awgInstalled":true},
    "plane_wireguard":{"deviceIpv4Address":"10.8.1.2/32","privateKey":"W","wgInstalled":true},
    "xrayUuid":"u","xrayPublicKey":"k","ovpnInstalled":true,"ovpnCaCert":"c","ovpnServerPort":1194})";

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each test function and
// around each data row. The rows therefore start with no server files, no default file and empty
// settings, and none may count on what an earlier one left behind. Only root_ and the process-wide
// state last for the whole run.
class TestServerStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filesAreSealed();
    void readsPlainAndRefusesForeignFiles();
    void namesNeverCollide();
    void sealFailureWritesNothing();
    void currentServer();
    void protocolLabel();
    void listAndSelection();
    void startupChoice();
    void displayNames();
    void russianNumbering();
    void preferenceKey_data();
    void preferenceKey();
    void wentDark();
    void importsAreNamedAndListed();
    void sealedServerFileImportsAgain();
    void protocolOperationsRewriteTheFile_data();
    void protocolOperationsRewriteTheFile();
    void protocolOperationsUseTheDefaultFileAndSpareUnreadableOnes();
    void switchProtocol_data();
    void switchProtocol();

private:
    // Seals the profile into a new server file and returns its path. It neither lists the file nor
    // makes it current; tests do that through saveServerList(), addToServerList() or
    // catalog()->follow().
    QString server(const char* profile);
    // Holds the settings, the default server file and the foreign key for the whole run; the
    // folder is deleted together with the test object.
    QTemporaryDir root_;
    // Owned here and lent to store_, so it must outlive the store. Tests also read and write it
    // directly to check what the store persisted.
    QSettings* settings_ = nullptr;
    ServerStore* store_ = nullptr;
};

void TestServerStore::initTestCase()
{
    QVERIFY(root_.isValid());
    // These calls must precede the first init(), which deletes serversDir() with everything in it;
    // by then that path has to lie within the test's own folders.
    OrvoTest::isolateFolders(root_);
    OrvoTest::isolateUserFolders(root_);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestServerStore::init()
{
    // Removes files left by the previous test, since some tests count or compare what is in this
    // folder.
    QDir(ServerStore::serversDir()).removeRecursively();
    // The file has to go before QSettings opens it, or lastConfig and serverList from the previous
    // test would be read back in.
    QFile::remove(root_.filePath("settings.ini"));
    settings_ = new QSettings(root_.filePath("settings.ini"), QSettings::IniFormat);
    store_ = new ServerStore(settings_);
    store_->catalog()->setDefaultPath(root_.filePath("orvo-config.json"));
    // Tests start without a default server; startupChoice() and the default-file test write one
    // themselves.
    QFile::remove(store_->defaultPath());
    // russianNumbering() sets this global to 1, and a failed check there returns before setting it
    // back. Resetting it here keeps the expected "Server N" names of later tests in English.
    uiRussian = 0;
}

void TestServerStore::cleanup()
{
    // The store goes first because it was built on the settings_ pointer. Deleting QSettings may
    // still flush values to the ini file, which the next init() removes.
    delete store_;
    delete settings_;
}

// Stops the whole run with qFatal when nothing was written. QVERIFY cannot be used here, as its
// bare return does not compile in a function that returns a QString.
QString TestServerStore::server(const char* profile)
{
    const QString path = store_->writeServerFile(json(profile));
    if (path.isEmpty()) qFatal("cannot write a server file");
    return path;
}

void TestServerStore::filesAreSealed()
{
    const QJsonObject profile = json(R"({"serverName":"Home","privateKey":"secret-key="})");
    const QString path = store_->writeServerFile(profile);
    QVERIFY(QFileInfo(path).fileName().startsWith("server-"));
    QCOMPARE(QFileInfo(path).absolutePath(), ServerStore::serversDir());
    // The raw bytes are checked first: the ORVO1 marker must lead and the private key text must
    // not appear anywhere in the file.
    const QByteArray bytes = readBytes(path);
    QVERIFY(bytes.startsWith("ORVO1"));
    QVERIFY(!bytes.contains("secret-key"));
    // Compares bytes, not objects, so the sealed text is pinned to indented JSON; switching the
    // writer to compact output would fail here although the next check would still pass.
    QCOMPARE(OrvoProto::unsealConfig(bytes), QJsonDocument(profile).toJson(QJsonDocument::Indented));
    QCOMPARE(ServerStore::configFromFile(path), profile);
}

// A file without the ORVO1 marker is read as plain JSON. A file sealed under another key, JSON
// that is not an object and a missing file each come back as an empty object, so callers of
// configFromFile() cannot tell these cases apart by the result.
void TestServerStore::readsPlainAndRefusesForeignFiles()
{
    QDir().mkpath(ServerStore::serversDir());
    const QString plain = ServerStore::serversDir() + "/plain.json";
    writeBytes(plain, R"({"serverName":"Old"})");
    QCOMPARE(ServerStore::configFromFile(plain), json(R"({"serverName":"Old"})"));

    // The blob is properly sealed, but with a key file of its own, so the reader recognises the
    // format and still cannot open it.
    QByteArray blob;
    QVERIFY(OrvoPlatform::UserKeySeal(root_.filePath("other-user.key"))
                .seal(R"({"serverName":"Theirs"})", &blob));
    const QString foreign = ServerStore::serversDir() + "/foreign.json";
    // seal() yields only the blob, so the marker is put in front by hand to give the file the
    // layout the reader expects.
    writeBytes(foreign, "ORVO1" + blob);
    QVERIFY(ServerStore::configFromFile(foreign).isEmpty());

    const QString junk = ServerStore::serversDir() + "/junk.json";
    writeBytes(junk, "[1]");
    QVERIFY(ServerStore::configFromFile(junk).isEmpty());
    QVERIFY(ServerStore::configFromFile(ServerStore::serversDir() + "/missing.json").isEmpty());
}

void TestServerStore::namesNeverCollide()
{
    QSet<QString> paths;
    // Next expected suffix for each millisecond stamp. For three files in stamp 1000, server-1000
    // has no suffix and counts as 0, then server-1000-1 and server-1000-2 must follow. Each step
    // compares with the stored number and stores n + 1, so a skipped or repeated suffix fails.
    QHash<QString, int> perStem;
    for (int i = 0; i < 40; ++i) {
        const QString path = server(R"({"serverName":"x"})");
        QVERIFY(!paths.contains(path));
        paths.insert(path);
        const QString name = QFileInfo(path).completeBaseName(); // server-<ms> or server-<ms>-<n>
        const QStringList parts = name.split('-');
        const int n = parts.size() == 3 ? parts.at(2).toInt() : 0;
        QCOMPARE(n, perStem.value(parts.at(1), 0)); // numbered 1, 2, 3 … within one millisecond
        perStem[parts.at(1)] = n + 1;
    }
}

void TestServerStore::sealFailureWritesNothing()
{
    // Root's seal key lives under the program-data folder; a folder in its place makes sealing fail.
    const QString key = qEnvironmentVariable("ORVO_PROGRAMDATA") + "/private/seal.key";
    // Keeps the present key so that it can be restored; a fresh key in its place could not open
    // files sealed before.
    const QByteArray saved = readBytes(key);
    QFile::remove(key);
    // mkpath also creates a missing parent folder, so this works even when no key has been made
    // yet.
    QVERIFY(QDir().mkpath(key));
    const int before = QDir(ServerStore::serversDir()).entryList(QDir::Files).size();
    QString error;
    const QString path = store_->writeServerFile(json(R"({"privateKey":"k"})"), &error);
    // Restoring comes before the checks because a failed check returns at once and would leave a
    // folder where the key belongs, making later sealing fail as well.
    QDir().rmdir(key);
    if (!saved.isEmpty()) {
        writeBytes(key, saved);
        // The rewritten file gets default permissions, so access is narrowed to the owner again.
        QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The skip also waits until the key is restored, since QSKIP returns from the function.
    if (::geteuid() != 0) QSKIP("only root's key lives under the program-data folder");
    QVERIFY(path.isEmpty());
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), before);
}

// Walks through the order in which the current server is found: a followed file, then lastConfig,
// then the list. A path whose file does not exist is passed over at each step tried here.
void TestServerStore::currentServer()
{
    const QString a = server(R"({"serverName":"A"})");
    const QString b = server(R"({"serverName":"B"})");
    store_->saveServerList({root_.filePath("gone.json"), b, a});
    QCOMPARE(store_->serverConfigPath(), b); // the first listed file that exists
    // a is last in the list, so getting it back shows that lastConfig outranks list order.
    settings_->setValue("lastConfig", a);
    QCOMPARE(store_->serverConfigPath(), a);
    // Following a missing file does not hide the others; the lookup falls back to lastConfig.
    store_->catalog()->follow(root_.filePath("gone.json"));
    QCOMPARE(store_->serverConfigPath(), a);
    store_->catalog()->follow(b);
    QCOMPARE(store_->serverConfigPath(), b);
    QCOMPARE(settings_->value("lastConfig").toString(), a); // only reads
    QCOMPARE(store_->serverDisplayName(), QStringLiteral("B"));
}

// The label comes from protocol, refined by xrayProtocol: xray with trojan reads "Trojan". Passing
// true gives "Auto" whatever the file says, and a profile with a key but no protocol reads "OWG".
void TestServerStore::protocolLabel()
{
    store_->catalog()->follow(server(R"({"protocol":"xray","xrayProtocol":"trojan"})"));
    QCOMPARE(store_->activeProtocolLabel(false), QStringLiteral("Trojan"));
    QCOMPARE(store_->activeProtocolLabel(true), QStringLiteral("Auto"));
    store_->catalog()->follow(server(R"({"protocol":"openvpn"})"));
    QCOMPARE(store_->activeProtocolLabel(false), QStringLiteral("OpenVPN"));
    store_->catalog()->follow(server(R"({"privateKey":"k"})"));
    QCOMPARE(store_->activeProtocolLabel(false), QStringLiteral("OWG"));
}

void TestServerStore::listAndSelection()
{
    const QString a = server(R"({"serverName":"A"})");
    const QString b = server(R"({"serverName":"B"})");
    store_->catalog()->follow(a);
    QCOMPARE(store_->serverFiles(), QStringList{a}); // an empty list shows the current file…
    QVERIFY(!settings_->contains("serverList"));     // …without writing the setting
    // Adding a file that does not exist is ignored, so the setting is still not created.
    store_->addToServerList(root_.filePath("gone.json"));
    QVERIFY(!settings_->contains("serverList"));
    store_->addToServerList(b);
    store_->addToServerList(b);
    // saveServerList() stores the list as given: four entries, with the duplicate b and the
    // missing file. serverFiles() filters on reading, which leaves b, a, b.
    store_->saveServerList({b, root_.filePath("gone.json"), a, b});
    QCOMPARE(store_->serverFiles(), QStringList({b, a, b})); // missing skipped, never pruned
    QCOMPARE(settings_->value("serverList").toStringList().size(), 4);

    QCOMPARE(store_->setActiveServer(root_.filePath("gone.json")), ServerStore::Selection::Missing);
    // a is already followed, so nothing changes, yet lastConfig now names it. follow() alone does
    // not write that setting, as currentServer() shows.
    QCOMPARE(store_->setActiveServer(a), ServerStore::Selection::Unchanged);
    QCOMPARE(settings_->value("lastConfig").toString(), a);
    QCOMPARE(store_->setActiveServer(b), ServerStore::Selection::Changed);
    QCOMPARE(store_->currentPath(), b);
    QCOMPARE(settings_->value("lastConfig").toString(), b);
}

// Three starts in a row: nothing to choose from, a stale lastConfig with a default file present,
// and a valid lastConfig. The settings carry over from one to the next, so the order of the blocks
// matters.
void TestServerStore::startupChoice()
{
    store_->chooseStartupServer();
    QVERIFY(store_->currentPath().isEmpty());
    QVERIFY(!settings_->contains("serverList"));

    writeBytes(store_->defaultPath(), R"({"serverName":"Default"})");
    // The remembered file is gone, so the default file is taken, and both lastConfig and
    // serverList are rewritten to name it.
    settings_->setValue("lastConfig", root_.filePath("gone.json"));
    store_->chooseStartupServer();
    QCOMPARE(store_->currentPath(), store_->defaultPath());
    QCOMPARE(settings_->value("lastConfig").toString(), store_->defaultPath());
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList{store_->defaultPath()});

    const QString a = server(R"({"serverName":"A"})");
    // An existing lastConfig beats the default file. It is added after the default in the list
    // instead of replacing it.
    settings_->setValue("lastConfig", a);
    store_->chooseStartupServer();
    QCOMPARE(store_->currentPath(), a);
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList({store_->defaultPath(), a}));
}

// Unnamed servers get numbers in list order, skipping those taken by explicit names. a holds 2, so
// b becomes 1; c has a real name and uses no number; d is named after its own address, which
// counts as unnamed, so it gets 3, and e gets 4.
void TestServerStore::displayNames()
{
    const QString a = server(R"({"serverName":"Server 2","serverIpv4AddrIn":"a"})");
    const QString b = server(R"({"serverIpv4AddrIn":"b"})");
    const QString c = server(R"({"serverName":"Home","serverIpv4AddrIn":"c"})");
    const QString d = server(R"({"serverName":"d","serverIpv4AddrIn":"d"})");
    const QString e = server(R"({})");
    store_->saveServerList({a, b, c, d, e});
    QCOMPARE(store_->nameForServer(b, ServerStore::configFromFile(b)), QStringLiteral("Server 1"));
    QCOMPARE(store_->nameForServer(d, ServerStore::configFromFile(d)), QStringLiteral("Server 3"));
    // With an empty profile nameForServer() answers "ORVO", although the file still has a numbered
    // fallback name in the list.
    QCOMPARE(store_->nameForServer(e, ServerStore::configFromFile(e)), QStringLiteral("ORVO"));
    QCOMPARE(store_->fallbackServerName(e), QStringLiteral("Server 4"));
    // A path outside the list is numbered after the listed ones.
    QCOMPARE(store_->fallbackServerName("/elsewhere.json"), QStringLiteral("Server 5"));
    // Only explicit names occupy numbers here, so 1 is free even though b is shown as "Server 1".
    QCOMPARE(store_->firstFreeServerNumber(), 1);
    QCOMPARE(explicitServerName(ServerStore::configFromFile(d)), QString());

    // An explicit "Server 1" arriving shifts the fallback names.
    const QString f = server(R"({"serverName":"Server 1","serverIpv4AddrIn":"f"})");
    // Now 1 and 2 are both explicit, so b moves from 1 to 3 and the first free number is 3 too.
    store_->addToServerList(f);
    QCOMPARE(store_->fallbackServerName(b), QStringLiteral("Server 3"));
    QCOMPARE(store_->firstFreeServerNumber(), 3);
}

// Only names in the current interface language count as used. The same two files give {1} in
// Russian, from "Сервер 1", and {2} in English, from "Server 2".
void TestServerStore::russianNumbering()
{
    const QString a = server(R"({"serverName":"Server 2","serverIpv4AddrIn":"a"})");
    const QString b = server(R"({"serverName":"Сервер 1","serverIpv4AddrIn":"b"})");
    store_->saveServerList({a, b});
    uiRussian = 1;
    QCOMPARE(store_->usedServerNumbers(), QSet<int>{1});
    QCOMPARE(store_->firstFreeServerNumber(), 2);
    uiRussian = 0;
    QCOMPARE(store_->usedServerNumbers(), QSet<int>{2});
}

// The weights form separate bands: a measured latency is its own weight, an unknown result weighs
// 500000, and a dark server (-1) weighs 1000000 if used recently or 2000000 if not. The 29 and 31
// day rows bracket the cutoff without sitting on it, so a slow run cannot tip them over.
void TestServerStore::preferenceKey_data()
{
    QTest::addColumn<int>("latency"); // -100: no entry
    // Seconds since the last connection; -1 means that no connection was ever recorded.
    QTest::addColumn<qint64>("lastConnectedAgo");
    QTest::addColumn<int>("weight");
    QTest::newRow("answered") << 42 << qint64(0) << 42;
    QTest::newRow("no result") << -100 << qint64(0) << 500000;
    QTest::newRow("-2") << -2 << qint64(0) << 500000;
    QTest::newRow("dark, used 29 days ago") << -1 << qint64(29 * 86400) << 1000000;
    QTest::newRow("dark, used 31 days ago") << -1 << qint64(31 * 86400) << 2000000;
    QTest::newRow("dark, never used") << -1 << qint64(-1) << 2000000;
}

void TestServerStore::preferenceKey()
{
    QFETCH(int, latency);
    QFETCH(qint64, lastConnectedAgo);
    QFETCH(int, weight);
    const QString path = "/servers/server-1.json";
    // A negative value leaves the setting out entirely, which is how a server that was never used
    // looks to the store.
    if (lastConnectedAgo >= 0)
        settings_->setValue("lastConnected/" + path, QDateTime::currentSecsSinceEpoch() - lastConnectedAgo);
    // Another server's result is present in each row, so the "no result" row tests a map that
    // lacks this path, not an empty map.
    QHash<QString, int> latencies{{"/other.json", 5}};
    if (latency != -100) latencies.insert(path, latency);
    QCOMPARE(store_->serverPreferenceKey(path, latencies), weight);
}

// Going dark needs three things together: the probe was for this server's host, it failed with -1,
// and the last success was recent. 60 seconds ago still counts and 121 seconds does not.
void TestServerStore::wentDark()
{
    const QString path = server(R"({"serverIpv4AddrIn":"1.2.3.4","xrayServerAddress":"x.example"})");
    CurrentServerProbe probe{"x.example", -1, QDateTime::currentDateTime().addSecs(-60)};
    QVERIFY(store_->serverWentDark(path, probe));
    probe.lastSuccess = QDateTime::currentDateTime().addSecs(-121);
    QVERIFY(!store_->serverWentDark(path, probe));
    probe.lastSuccess = QDateTime(); // the host just changed
    QVERIFY(!store_->serverWentDark(path, probe));
    // The profile has two addresses, and the probe must match xrayServerAddress; a failure
    // recorded for serverIpv4AddrIn says nothing about this server.
    probe = {"1.2.3.4", -1, QDateTime::currentDateTime()};
    QVERIFY(!store_->serverWentDark(path, probe));
    // Right host and fresh success, but a latency of 20 means it answered.
    probe = {"x.example", 20, QDateTime::currentDateTime()};
    QVERIFY(!store_->serverWentDark(path, probe));
}

void TestServerStore::importsAreNamedAndListed()
{
    QStringList paths;
    QString error;
    // Each import is named from the numbers still free, so the files written earlier in the loop
    // push the next one from 1 to 2 to 3. With false passed, each also becomes the current server.
    for (int i = 0; i < 3; ++i)
        paths << store_->storeImported(json(R"({"serverIpv4AddrIn":"h"})"), false, &error);
    QCOMPARE(store_->currentPath(), paths.last());
    QCOMPARE(settings_->value("lastConfig").toString(), paths.last());
    QCOMPARE(settings_->value("serverList").toStringList(), paths);
    QStringList names;
    for (const QString& path : paths)
        names << ServerStore::configFromFile(path).value("serverName").toString();
    QCOMPARE(names, QStringList({"Server 1", "Server 2", "Server 3"}));

    // While a tunnel is up the new server is listed but not made current.
    const QString whileUp = store_->storeImported(json(R"({"xrayUuid":"u"})"), true, &error);
    QCOMPARE(store_->currentPath(), paths.last());
    QVERIFY(settings_->value("serverList").toStringList().contains(whileUp));
    // This profile has no address, and its file is stored without a name.
    QVERIFY(!ServerStore::configFromFile(whileUp).contains("serverName"));
}

// parseConfig() is given a file path here, not a link. The result must equal the profile exactly,
// so the import has to open the sealed file and keep each of these keys, the nested plane
// included.
void TestServerStore::sealedServerFileImportsAgain()
{
    const QJsonObject profile = json(R"({"privateKey":"k","serverPublicKey":"p","serverIpv4AddrIn":"h",
        "serverPort":51820,"plane_awg":{"Jc":1}})");
    const QString path = store_->writeServerFile(profile);
    QJsonObject back;
    QString error;
    QVERIFY2(parseConfig(path, back, error, InputOrigin::UserTyped), qPrintable(error));
    QCOMPARE(back, profile);
}

// Each expected profile is built from kPlanes by the edits the operation should make, so what is
// not touched here must come through unchanged.
void TestServerStore::protocolOperationsRewriteTheFile_data()
{
    QTest::addColumn<bool>("sweep");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QJsonObject>("expected");

    QJsonObject clearWg = json(kPlanes);
    clearWg.remove("plane_wireguard");
    // The flat keys are WireGuard's and go; the server's address stays.
    for (const char* key : {"deviceIpv4Address", "privateKey", "wgInstalled", "awgInstalled"})
        clearWg.remove(key);
    clearWg.insert("deviceIpv4Address", "10.8.2.2/32");
    clearWg.insert("privateKey", "A");
    clearWg.insert("Jc", 4);
    clearWg.insert("awgInstalled", true);
    clearWg.insert("protocol", "awg");
    QTest::newRow("clear wireguard") << false << "wireguard" << clearWg;
    // A removal from the server drops the same plane keys, then the awg plane comes back.
    QTest::newRow("sweep wireguard keeps the address") << true << "wireguard" << clearWg;
    // openvpn is not the active protocol, so only its own three keys go; protocol and the flat
    // wireguard keys stay.
    QJsonObject sweepOvpn = json(kPlanes);
    for (const char* key : {"ovpnInstalled", "ovpnCaCert", "ovpnServerPort"})
        sweepOvpn.remove(key);
    QTest::newRow("sweep openvpn") << true << "openvpn" << sweepOvpn;
}

void TestServerStore::protocolOperationsRewriteTheFile()
{
    QFETCH(bool, sweep);
    QFETCH(QString, id);
    QFETCH(QJsonObject, expected);
    const QString path = server(kPlanes);
    store_->catalog()->follow(path);
    QVERIFY(sweep ? store_->sweepProtocol(id) : store_->clearProtoProfile(id));
    // The rewrite must go through sealing again; a plain rewrite would put the private keys on
    // disk in the open.
    QVERIFY(readBytes(path).startsWith("ORVO1"));
    QCOMPARE(ServerStore::configFromFile(path), expected);
}

// Nothing is followed at the start, so the operation falls back to the default file and makes it
// current. That file is plain JSON at first and is sealed by the rewrite.
void TestServerStore::protocolOperationsUseTheDefaultFileAndSpareUnreadableOnes()
{
    writeBytes(store_->defaultPath(), R"({"protocol":"xray","xrayUuid":"u"})");
    QVERIFY(store_->clearProtoProfile("xray"));
    QCOMPARE(store_->currentPath(), store_->defaultPath());
    QVERIFY(readBytes(store_->defaultPath()).startsWith("ORVO1"));
    QCOMPARE(ServerStore::configFromFile(store_->defaultPath()), json(R"({"xrayUuid":"u"})"));

    QByteArray blob;
    QVERIFY(
        OrvoPlatform::UserKeySeal(root_.filePath("other-user.key")).seal(R"({"protocol":"xray"})", &blob));
    // Replaces the default file with one that reads as an empty object.
    writeBytes(store_->defaultPath(), "ORVO1" + blob);
    QVERIFY(!store_->sweepProtocol("xray"));
    QCOMPARE(store_->switchProtocol("awg"), ServerStore::SwitchResult::NeedsInstall);
    // The bytes must be untouched. Saving after a failed read would replace a profile that its own
    // key can still open with an almost empty one.
    QCOMPARE(readBytes(store_->defaultPath()), "ORVO1" + blob);
}

void TestServerStore::switchProtocol_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("id");
    // The enum travels as int, so the column needs no metatype of its own.
    QTest::addColumn<int>("result");
    QTest::addColumn<QJsonObject>("after");

    // The awg plane is laid over the flat keys and protocol is removed, not set to awg; this
    // differs from clearProtoProfile(), which writes the name.
    QJsonObject toAwg = json(kPlanes);
    applyJsonOverlay(toAwg, toAwg.value("plane_awg").toObject());
    toAwg.remove("protocol");
    QTest::newRow("to awg") << kPlanes << "awg" << int(ServerStore::SwitchResult::Switched) << toAwg;
    // xray has no plane here, so only protocol changes and the flat wireguard keys remain.
    QJsonObject toXray = json(kPlanes);
    toXray.insert("protocol", "xray");
    QTest::newRow("to xray") << kPlanes << "xray" << int(ServerStore::SwitchResult::Switched) << toXray;
    QTest::newRow("already active") << kPlanes << "wireguard" << int(ServerStore::SwitchResult::AlreadyActive)
                                    << json(kPlanes);
    // kPlanes has no ipsec keys at all, so there is nothing to switch to and the file stays as it
    // was.
    QTest::newRow("ipsec needs install")
        << kPlanes << "ipsec" << int(ServerStore::SwitchResult::NeedsInstall) << json(kPlanes);
    // wgInstalled claims wireguard, but there is no wireguard plane, and the flat keys carry Jc
    // and a 10.8.2.x address like the awg plane in kPlanes. The switch is refused and the marker
    // alone is dropped from the file.
    const char* stale = R"({"wgInstalled":true,"privateKey":"k","Jc":1,"deviceIpv4Address":"10.8.2.3"})";
    QTest::newRow("stale marker") << stale << "wireguard" << int(ServerStore::SwitchResult::StaleMarker)
                                  << json(R"({"privateKey":"k","Jc":1,"deviceIpv4Address":"10.8.2.3"})");
}

void TestServerStore::switchProtocol()
{
    QFETCH(QString, profile);
    QFETCH(QString, id);
    QFETCH(int, result);
    QFETCH(QJsonObject, after);
    // The temporary UTF-8 buffer lives until the end of this statement, and server() has parsed it
    // by then.
    const QString path = server(profile.toUtf8().constData());
    store_->catalog()->follow(path);
    QCOMPARE(int(store_->switchProtocol(id)), result);
    QCOMPARE(ServerStore::configFromFile(path), after);
}

QTEST_GUILESS_MAIN(TestServerStore)
#include "test-server-store.moc"
