// The connect road over fake ports: the checks in their order, the merged
// profile stored sealed and sent with the next attempt, a server file that
// does not open for this account left untouched, the service-start wait,
// the foreign-adapter question, disconnect and auto-connect; and a failover
// candidate that comes up storing its plane.
#include "common/sealed-blob.h"
#include "gui/base/interface-state.h"
#include "gui/base/settings-keys.h"
#include "gui/connection/connection-controller.h"
#include "platform/user-key-seal.h"
#include "tests/gui/connection/controller-fakes.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace OrvoTest;

namespace {

// Drives the connection controller on real settings, a real server store and sealed files on disk,
// with fakes on its ports, and judges it by what was sent, stored, asked, logged and shown. A
// connect checks the server file, the service and other tunnels, merges the settings into the
// profile, stores it and sends it under the next attempt number; the tests stop that road at
// different points and check that the later steps did not happen. Service reports are played by
// calling the controller's handlers directly. A test that needs a server calls serverFile() before
// its first click.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A file that cannot be opened reads as empty, so compare the result with bytes known not to be
// empty.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // WriteOnly also truncates, so nothing of a longer old file is left behind the new bytes.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const char* const kServer = R"({"serverName":"Home","serverIpv4AddrIn":"192.0.2.1","privateKey":"secret=",
    "serverPublicKey":"pub=","Jc":4,"deviceIpv4Address":"10.8.2.2/32"})";

// The same server with an Xray plane beside OWG: something to fail over to.
const char* const kTwoPlanes = R"({"serverName":"Home","serverIpv4AddrIn":"192.0.2.1","privateKey":"k",
    "Jc":4,"xrayUuid":"u","xrayPublicKey":"p","xraySocksPort":20000})";

} // namespace

// The pointers are made anew in init() and freed in cleanup(). The fakes are plain members that
// init() assigns over, so the addresses handed to the controller are valid for the whole test.
class TestConnectionController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noServerFile_data();
    void noServerFile();
    void connectStoresAndSendsTheMergedProfile();
    void splitModeInTheLog_data();
    void splitModeInTheLog();
    void unreadableServerFileIsLeftAlone_data();
    void unreadableServerFileIsLeftAlone();
    void pipeDown();
    void waitsForTheService();
    void foreignAdapterQuestion();
    void disconnect();
    void autoConnect_data();
    void autoConnect();
    void failoverCandidateStoresItsPlane();
    void planeStoreSparesUnreadableFiles();
    void connectControlAndUptime();

private:
    QString serverFile(const char* profile);
    QStringList logs() const;
    QTemporaryDir root;
    QSettings* settings = nullptr;
    ServerStore* store = nullptr;
    InterfaceState* state = nullptr;
    FakeSender sender;
    FakeService service;
    FakeQuestions questions;
    FakeToasts toasts;
    FakeLatency latency;
    FakeClock clock;
    // Empty means that no other tunnel is up. The port reads it at each call, so a test can set it
    // after init().
    QString foreign;
    ConnectionController* controller = nullptr;
    QSignalSpy* logSpy = nullptr;
    QSignalSpy* bootSpy = nullptr;
};

void TestConnectionController::initTestCase()
{
    QVERIFY(root.isValid());
    isolateFolders(root);
    isolateUserFolders(root);
    QCoreApplication::setOrganizationName(OrvoSettings::kOrganizationName);
    QCoreApplication::setApplicationName(OrvoSettings::kApplicationName);
}

void TestConnectionController::init()
{
    // Server files of the test before would otherwise still be on disk.
    QDir(ServerStore::serversDir()).removeRecursively();
    settings = new QSettings;
    settings->clear();
    store = new ServerStore(settings);
    state = new InterfaceState;
    // Starting at 41 makes the first attempt 42, a number that no default value could produce by
    // accident.
    state->seedAttempts(41);
    // The sender, service, questions, toasts and latency are reset, but the clock is not: compare
    // times with clock.at, not with its starting value.
    sender = FakeSender();
    service = FakeService();
    questions = FakeQuestions();
    toasts = FakeToasts();
    latency = FakeLatency();
    foreign.clear();
    ConnectionController::Ports ports;
    ports.sender = &sender;
    ports.service = &service;
    ports.questions = &questions;
    ports.toasts = &toasts;
    ports.latency = &latency;
    ports.clock = &clock;
    ports.foreignVpn = [this] { return foreign; };
    ports.portFree = [](int) { return true; };
    controller = new ConnectionController(store, state, ports);
    // Both spies are attached before a test acts, so they hold each line logged after the
    // constructor.
    logSpy = new QSignalSpy(controller, &ConnectionController::logLine);
    bootSpy = new QSignalSpy(controller, &ConnectionController::bootLogLine);
}

void TestConnectionController::cleanup()
{
    // Users go before what they use: the controller holds bare pointers to the state and the
    // store, and the store one to the settings.
    delete logSpy;
    delete bootSpy;
    delete controller;
    delete state;
    delete store;
    delete settings;
}

QString TestConnectionController::serverFile(const char* profile)
{
    const QString path = store->writeServerFile(json(profile));
    // QVERIFY returns without a value, which a function giving a QString cannot do, so a failed
    // write ends the whole run instead.
    if (path.isEmpty()) qFatal("cannot write a server file");
    store->addToServerList(path);
    // A connect takes the active server, so being in the list is not enough.
    store->setActiveServer(path);
    return path;
}

QStringList TestConnectionController::logs() const
{
    QStringList lines;
    for (const QList<QVariant>& args : *logSpy)
        lines << args.at(0).toString();
    return lines;
}

void TestConnectionController::noServerFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("none chosen") << QString();
    // A path whose file is gone has to end like no choice at all: the add page is asked for and a
    // plain hint is shown, not an error.
    QTest::newRow("file gone") << QStringLiteral("/nonexistent/server-1.json");
}

void TestConnectionController::noServerFile()
{
    QFETCH(QString, path);
    // Followed directly, because serverFile() would create the file.
    store->catalog()->follow(path);
    QSignalSpy addPage(controller, &ConnectionController::addConnectionWanted);
    controller->onConnectClicked();
    QCOMPARE(addPage.size(), 1);
    QCOMPARE(toasts.shown.size(), 1);
    QCOMPARE(toasts.last(), "No config yet — import a vless:// link or a config file.");
    QCOMPARE(toasts.shown.first().ms, 5000);
    QVERIFY(!toasts.shown.first().error);
    QCOMPARE(service.runningQueries, 0); // never starts the service
    QVERIFY(sender.activates.isEmpty());
}

void TestConnectionController::connectStoresAndSendsTheMergedProfile()
{
    // Neither switch is in kServer, so finding killSwitchEnabled in the stored file proves that
    // the settings were merged in.
    settings->setValue("killSwitchEnabled", false);
    settings->setValue("failoverEnabled", true);
    controller->appSplit = {true, 2, {"/usr/bin/app"}};
    const QString path = serverFile(kServer);
    QSignalSpy circle(controller, &ConnectionController::connectCircleStyled);
    controller->onConnectClicked();

    const QByteArray stored = readBytes(path);
    QVERIFY(stored.startsWith(OrvoProto::kSealTag));
    // The tag alone does not prove encryption, so the key's own text must not be found in the file
    // either.
    QVERIFY(!stored.contains("secret="));
    const QByteArray plain = OrvoProto::unsealConfig(stored);
    QVERIFY(plain.contains("\n    \"killSwitchEnabled\": false")); // indented
    const QJsonObject merged = QJsonDocument::fromJson(plain).object();
    // The merge adds to the server's own values and keeps them.
    QCOMPARE(merged.value("privateKey").toString(), "secret=");
    QCOMPARE(merged.value("splitTunnelMode").toInt(), 2);

    QCOMPARE(sender.activates.size(), 1);
    QCOMPARE(sender.activates.first().first, merged); // read back from the stored file
    // The seed of 41 plus one.
    QCOMPARE(sender.activates.first().second, 42);
    QCOMPARE(state->attempt(), 42);
    QCOMPARE(circle.size(), 1);
    // No status has arrived yet, so the control stays at connecting after this single change.
    QCOMPARE(circle.first().at(0).toInt(), int(ConnectionDisplay::Connecting));
    QCOMPARE(latency.serverProbes, 1); // failover is on: fresh latencies for its order
    QVERIFY(logs().contains(QStringLiteral("connecting via %1 (split mode 2)").arg(path)));
    // The split choice is also written to the settings, not only into this server's profile.
    QCOMPARE(settings->value("splitAppsMode").toInt(), 2);
    QCOMPARE(settings->value("splitApps").toStringList(), QStringList{"/usr/bin/app"});
    QVERIFY(toasts.shown.isEmpty());
}

void TestConnectionController::splitModeInTheLog_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("logged");
    QTest::newRow("app split on, mode 2") << true << 2 << 2;
    // Mode 2 is still set here, but with the split switched off the log has to name 0, the mode in
    // force.
    QTest::newRow("app split off names 0") << false << 2 << 0;
}

void TestConnectionController::splitModeInTheLog()
{
    QFETCH(bool, enabled);
    QFETCH(int, mode);
    QFETCH(int, logged);
    controller->appSplit = {enabled, mode, {}};
    const QString path = serverFile(kServer);
    controller->onConnectClicked();
    QVERIFY(logs().contains(QStringLiteral("connecting via %1 (split mode %2)").arg(path).arg(logged)));
}

void TestConnectionController::unreadableServerFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray theirs;
    // Sealed with a key from a different key file, so the seal is well formed but does not open
    // with this account's key.
    OrvoPlatform::UserKeySeal(root.filePath("other-user.key"))
        .seal(R"({"serverName":"Theirs","privateKey":"their-key="})", &theirs);
    QTest::newRow("sealed for another user") << (OrvoProto::kSealTag + theirs);
    // The right tag in front of bytes that are no seal, so the failure comes from opening it and
    // not from the tag.
    QTest::newRow("damaged seal") << (OrvoProto::kSealTag + QByteArray(64, 'x'));
    // No tag at all and cut off in the middle of the object, so it fails as JSON.
    QTest::newRow("not a JSON object") << QByteArray(R"({"serverName":"Home","privateKey":)");
}

void TestConnectionController::unreadableServerFileIsLeftAlone()
{
    QFETCH(QByteArray, bytes);
    // Had seal() failed in the data function, the row would hold little more than the tag; this
    // catches it.
    QVERIFY(bytes.size() > 20);
    QDir().mkpath(ServerStore::serversDir());
    const QString path = ServerStore::serversDir() + "/server-1.json";
    // Written by hand, since the store would produce a file that this account can open.
    QVERIFY(writeBytes(path, bytes));
    store->catalog()->follow(path);
    QSignalSpy circle(controller, &ConnectionController::connectCircleStyled);
    controller->onConnectClicked();
    // Compared byte for byte: storing a merged profile here would wipe out a key that only its
    // owner can open.
    QCOMPARE(readBytes(path), bytes);
    QVERIFY(sender.activates.isEmpty());
    QCOMPARE(toasts.shown.size(), 1);
    QCOMPARE(toasts.last(), "Connection failed");
    QVERIFY(toasts.shown.first().error);
    QVERIFY(circle.isEmpty()); // the control never showed connecting
    QVERIFY(logs().last().startsWith("connect stopped: "));
    QVERIFY(logs().last().endsWith("the server file is left untouched"));
}

void TestConnectionController::pipeDown()
{
    sender.connected = false;
    const QString path = serverFile(kServer);
    QSignalSpy circle(controller, &ConnectionController::connectCircleStyled);
    controller->onConnectClicked();
    QVERIFY(sender.activates.isEmpty());
    QVERIFY(bootSpy->contains(QList<QVariant>{"ipc send: activate FAILED (pipe dead)"}));
    // First connecting, then back to disconnected once the send turns out to be impossible.
    QCOMPARE(circle.size(), 2);
    QCOMPARE(circle.last().at(0).toInt(), int(ConnectionDisplay::Disconnected));
    QCOMPARE(toasts.last(), "The ORVO service is not responding");
    QVERIFY(toasts.shown.last().error);
    // The number is taken only when a profile goes out, so the next real connect still gets 42.
    QCOMPARE(state->attempt(), 41); // nothing was sent, no attempt taken
    // The merged profile was stored all the same.
    QVERIFY(ServerStore::configFromFile(path).contains("killSwitchEnabled"));
}

void TestConnectionController::waitsForTheService()
{
    service.running = false;
    serverFile(kServer);
    controller->onConnectClicked();
    controller->onConnectClicked(); // a second click starts a second poll
    // The clicks are not merged: each asks for a start, is refused, asks for an elevated start and
    // waits on its own.
    QCOMPARE(service.starts, 2);
    QCOMPARE(service.elevatedStarts, 2); // the start requests were refused
    QVERIFY(sender.activates.isEmpty());
    QVERIFY(toasts.shown.isEmpty());
    // Changing the flag is all that the two polls see; neither is told directly.
    service.running = true;
    QTRY_COMPARE_WITH_TIMEOUT(toasts.shown.size(), 2, 5000);
    QCOMPARE(toasts.shown.first().text, "Service is running — connecting…");
    QCOMPARE(toasts.shown.first().ms, 3000);
    QVERIFY(!toasts.shown.first().error);
    // Holds because both polls began moments apart, well within the delay between toast and
    // connect.
    QVERIFY(sender.activates.isEmpty()); // the connect follows 1.5 s later
    QTRY_COMPARE_WITH_TIMEOUT(sender.activates.size(), 2, 5000);
    // The timers are children of the controller, and one left over would mean a poll that goes on
    // after its connect.
    QCOMPARE(controller->findChildren<QTimer*>().size(), 0);
}

void TestConnectionController::foreignAdapterQuestion()
{
    foreign = "tap0";
    serverFile(kServer);
    controller->onConnectClicked();
    QCOMPARE(questions.asked, 1);
    QCOMPARE(questions.timeoutMs, 30000);
    QVERIFY(questions.text.startsWith("Another VPN tunnel is already active."));
    QCOMPARE(logs().last(), "another VPN tunnel is active — asking");
    QVERIFY(sender.activates.isEmpty());

    // Refusing leaves a log line and nothing else; the next click asks again from the start.
    questions.no(); // also what a time-out runs
    QCOMPARE(logs().last(), "connect cancelled: another VPN tunnel is active");
    QVERIFY(sender.activates.isEmpty());

    controller->onConnectClicked();
    QCOMPARE(questions.asked, 2);
    questions.yes();
    QCOMPARE(sender.activates.size(), 1);
    // tap0 is still reported at this point, so without a pass from the yes the resumed connect
    // would have asked a third time.
    QCOMPARE(questions.asked, 2);
    // The yes covered exactly one connect.
    controller->onConnectClicked();
    QCOMPARE(questions.asked, 3);
    QCOMPARE(sender.activates.size(), 1);
}

void TestConnectionController::disconnect()
{
    settings->setValue("failoverEnabled", true);
    serverFile(kTwoPlanes);
    controller->onConnectClicked();
    // The failure is reported under the number of the attempt just sent, and failover answers by
    // trying the other plane.
    controller->onTunnelFailed("backend failure (code 701)", state->attempt());
    QVERIFY(controller->failover().candidateInFlight());
    QSignalSpy circle(controller, &ConnectionController::connectCircleStyled);
    controller->onDisconnectClicked();
    QCOMPARE(sender.deactivates, 1);
    QVERIFY(bootSpy->contains(QList<QVariant>{"ipc send: deactivate (user disconnect)"}));
    QVERIFY(controller->disconnecting());
    QCOMPARE(circle.last().at(0).toInt(), int(ConnectionDisplay::Disconnecting));
    // A disconnect has to drop the candidate and its profile too, or failover could bring the
    // tunnel back after the user ended it.
    QVERIFY(!controller->failover().candidateInFlight());
    QVERIFY(controller->failover().pendingProfile().isEmpty());
    // A status while the mark is set still reads "Disconnecting…"; the tunnel-down clears it.
    controller->onStatusUpdated(QJsonObject{{"connected", false}, {"state", "handshaking"}});
    QCOMPARE(controller->display().state(), int(ConnectionDisplay::Disconnecting));
    controller->onTunnelDown(state->attempt());
    QVERIFY(!controller->disconnecting());
    controller->applyStatus(downStatus());
    // With the mark cleared, a down status reads as plain disconnected.
    QCOMPARE(controller->display().state(), int(ConnectionDisplay::Disconnected));
}

void TestConnectionController::autoConnect_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<bool>("connects");
    // The first row meets all the conditions and each later row breaks exactly one, so a failing
    // row names the check at fault.
    QTest::newRow("on") << true << true << false << true;
    QTest::newRow("off") << false << true << false << false;
    QTest::newRow("file gone") << true << false << false << false;
    QTest::newRow("tunnel already up") << true << true << true << false;
}

void TestConnectionController::autoConnect()
{
    QFETCH(bool, setting);
    QFETCH(bool, fileThere);
    QFETCH(bool, tunnelUp);
    QFETCH(bool, connects);
    settings->setValue("autoConnect", setting);
    const QString path = serverFile(kServer);
    // Removed after serverFile() made it active, so the store still points to a path that no
    // longer exists.
    if (!fileThere) QFile::remove(path);
    if (tunnelUp) controller->applyStatus(QJsonObject{{"connected", true}});
    controller->autoConnectOnLaunch();
    QCOMPARE(sender.activates.size(), connects ? 1 : 0);
    QCOMPARE(logs().contains("auto-connect on launch"), connects);
    // Unlike a click, the launch stays silent when there is nothing to connect, even with the file
    // gone.
    QVERIFY(toasts.shown.isEmpty());
}

void TestConnectionController::failoverCandidateStoresItsPlane()
{
    settings->setValue("failoverEnabled", true);
    const QString path = serverFile(kTwoPlanes);
    controller->onConnectClicked();
    QCOMPARE(sender.activates.size(), 1);
    controller->onTunnelFailed("backend failure (code 701)", state->attempt());
    // The second activate goes out within the failure call, with no wait.
    QCOMPARE(sender.activates.size(), 2);
    const QJsonObject candidate = sender.activates.last().first;
    QCOMPARE(candidate.value("protocol").toString(), "xray");
    QCOMPARE(candidate.value("fastHandshake"), QJsonValue(1));
    QVERIFY(candidate.contains("killSwitchEnabled")); // merged like a connect
    QCOMPARE(sender.activates.last().second, state->attempt());
    QVERIFY(!ServerStore::configFromFile(path).contains("protocol")); // kept in memory only

    QSignalSpy stored(controller, &ConnectionController::serverPlaneStored);
    controller->onTunnelUp();
    // Tunnel up only asks for a status; the plane is stored when the answer below confirms the
    // connection.
    QCOMPARE(sender.statusRequests, 1);
    controller->onStatusUpdated(
        QJsonObject{{"connected", true}, {"backend", "xray"}, {"server", "192.0.2.1"}});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(ServerStore::configFromFile(path).value("protocol").toString(), "xray");
    QVERIFY(readBytes(path).startsWith(OrvoProto::kSealTag));
    QVERIFY(logs().contains(QStringLiteral("failover: %1 now on xray").arg(path)));
    // The time is kept per server file path and comes from the fake clock.
    QCOMPARE(settings->value("lastConnected/" + path).toLongLong(), clock.at.toSecsSinceEpoch());
    // The candidate is now the stored plane, so failover stands down and lets go of its copy.
    QVERIFY(!controller->failover().armed());
    QVERIFY(controller->failover().pendingProfile().isEmpty());
}

void TestConnectionController::planeStoreSparesUnreadableFiles()
{
    settings->setValue("failoverEnabled", true);
    const QString path = serverFile(kTwoPlanes);
    controller->onConnectClicked();
    controller->onTunnelFailed("backend failure (code 701)", state->attempt());
    // Without a candidate in flight nothing would be stored anyway, and the checks below would
    // pass for the wrong reason.
    QVERIFY(controller->failover().candidateInFlight());
    // Meanwhile the file was replaced by one sealed for another account.
    QByteArray theirs;
    QVERIFY(OrvoPlatform::UserKeySeal(root.filePath("other-user.key"))
                .seal(R"({"privateKey":"their-key="})", &theirs));
    QVERIFY(writeBytes(path, OrvoProto::kSealTag + theirs));
    QSignalSpy stored(controller, &ConnectionController::serverPlaneStored);
    // The same kind of report that stores the plane in the test above; here the file can no longer
    // be opened, so no store, signal or log line may follow.
    controller->onStatusUpdated(QJsonObject{{"connected", true}, {"backend", "xray"}});
    QVERIFY(stored.isEmpty());
    QCOMPARE(readBytes(path), OrvoProto::kSealTag + theirs);
    QVERIFY(!logs().contains(QStringLiteral("failover: %1 now on xray").arg(path)));
}

void TestConnectionController::connectControlAndUptime()
{
    serverFile(kServer);
    QCOMPARE(controller->currentUptime(), QString());
    // One control for both directions: it connects while the tunnel is down and disconnects while
    // it is up.
    controller->onConnectControlClicked();
    QCOMPARE(sender.activates.size(), 1);
    controller->onStatusUpdated(QJsonObject{{"connected", true}, {"backend", "awg"}});
    clock.at = clock.at.addSecs(3725);
    // 3725 s is 3600 + 120 + 5, so one hour, two minutes and five seconds, counted from the
    // connected status.
    QCOMPARE(controller->currentUptime(), "01:02:05");
    controller->onConnectControlClicked();
    QCOMPARE(sender.deactivates, 1);
    QCOMPARE(sender.activates.size(), 1);
    QCOMPARE(controller->currentUptime(), "01:02:05"); // still up until the service says otherwise
    controller->onTunnelDown(state->attempt());
    // The tunnel-down report ends the uptime, not the click.
    QCOMPARE(controller->currentUptime(), QString());
}

QTEST_GUILESS_MAIN(TestConnectionController)
#include "test-connection-controller.moc"
