// The pipe client against a pipe server of the test's own: what each frame
// turns into, what each command sends, the loss and retry cycle, the service
// starts it asks for, and the checks on who serves the pipe and how much it
// may send without a line break.
#include "common/control-protocol.h"
#include "common/sealed-blob.h"
#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "platform/local-pipe.h"
#include "platform/user-key-seal.h"
#include "tests/gui/base/fake-pipe-server.h"
#include "tests/gui/base/fake-service-control.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compared as whole strings with what the client logs, so a change of wording there has to be
// repeated here.
const QString kConnected = QStringLiteral("service pipe connected");
const QString kUnreachable = QStringLiteral("service unreachable — will retry");
// A marker frame. Frames are handled in the order they were sent, so once its line "end" is in the
// log, everything sent before it has been dealt with. That lets a test show that nothing happened
// without waiting for a fixed time.
const QByteArray kEnd = R"({"type":"logs","logs":"end"})"
                        "\n";

// One client wired to a fake pipe and fake service answers. Every signal is turned into a short
// text, so a test can compare the whole sequence at once, extra signals included. The connections
// capture this, so a Rig has to stay where it was created.
struct Rig
{
    Rig()
    {
        // Both are set before any connect, because numbering an activation and starting the
        // service go through them.
        client.setAttemptSource(&state);
        client.setServiceControl(&control);
        // Written as info, then attempt: "up pk 5". With an empty info two spaces remain, as in
        // "up  1".
        QObject::connect(&client, &IpcClient::tunnelUp, [this](const QString& info, int a) {
            events << QStringLiteral("up %1 %2").arg(info).arg(a);
        });
        QObject::connect(&client, &IpcClient::tunnelDown,
                         [this](int a) { events << QStringLiteral("down %1").arg(a); });
        QObject::connect(&client, &IpcClient::tunnelFailed, [this](const QString& reason, int a) {
            events << QStringLiteral("failed %1 %2").arg(reason).arg(a);
        });
        QObject::connect(&client, &IpcClient::statusUpdated, [this](const QJsonObject& status) {
            events << "status " + QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact));
        });
        QObject::connect(&client, &IpcClient::logLine, [this](const QString& line) { logs << line; });
    }
    // Connected once the fake has the connect's status request in hand.
    bool connectNow()
    {
        // Counted first, so that the wait is for a new line and not for one left from an earlier
        // connection.
        const qsizetype before = pipe.lines().size();
        client.connectToService();
        // The log line alone is not enough. The fake learns which client to answer when that
        // client's first bytes arrive, and until then its send() does nothing.
        return QTest::qWaitFor([&] { return logs.contains(kConnected) && pipe.lines().size() > before; },
                               5000);
    }
    // Drops what connecting has logged. The lines the pipe received are kept, so the status
    // request of the connect still counts in later size checks.
    void clear()
    {
        events.clear();
        logs.clear();
    }

    FakePipeServer pipe;
    FakeServiceControl control;
    InterfaceState state;
    QStringList events;
    QStringList logs;
    // Declared last and so destroyed first, while the pipe, the control, the state and the lists
    // its signals write to still exist.
    IpcClient client;
};

// Text that is not a JSON object gives an empty object, so a bad line fails the comparison that
// follows. Comparing objects also makes the order of the keys irrelevant.
QJsonObject parse(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

// A failed QVERIFY here leaves this helper only; the test is marked as failed but carries on. The
// file is closed on return, so the bytes are there for the next reader.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestIpcClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connectsAndAsksForStatus();
    void framesBecomeSignals_data();
    void framesBecomeSignals();
    void commandsAreOneFrameEach();
    void counterMovesWhileDisconnected();
    void activateFile_data();
    void activateFile();
    void oneLossOneDownOneRetry();
    void unreachablePipeStartsTheService();
    void spawnService_data();
    void spawnService();
    void runasInstallStart_data();
    void runasInstallStart();
    void longFrameDropsTheConnection_data();
    void longFrameDropsTheConnection();
    void pipeOfAnotherAccountIsRefused();

private:
    QTemporaryDir root;
};

void TestIpcClient::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateFolders(root);
    OrvoTest::isolateUserFolders(root);
}

void TestIpcClient::connectsAndAsksForStatus()
{
    Rig rig;
    QVERIFY(rig.pipe.listen());
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(rig.pipe.lines(), QByteArrayList{R"({"type":"status"})"});
    QVERIFY(rig.client.isConnected());
    // Connecting alone says nothing about the tunnel; that comes with the service's answers.
    QCOMPARE(rig.events, QStringList());
}

void TestIpcClient::framesBecomeSignals_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("logs");

    QTest::newRow("connected") << QByteArray(R"({"type":"connected","pubkey":"pk","attempt":5})")
                               << QStringList{"up pk 5"} << QStringList();
    QTest::newRow("disconnected") << QByteArray(R"({"type":"disconnected","attempt":5})")
                                  << QStringList{"down 5"} << QStringList();
    QTest::newRow("failure 603, attempt 7")
        << QByteArray(R"({"type":"backendFailure","errorCode":603,"attempt":7})")
        << QStringList{"failed backend failure (code 603) 7"} << QStringList();
    // A frame without an attempt number is reported as attempt 0.
    QTest::newRow("no attempt gives 0") << QByteArray(R"({"type":"backendFailure","errorCode":2})")
                                        << QStringList{"failed backend failure (code 2) 0"} << QStringList();
    // QJsonObject keeps its keys sorted, so type comes last in the expected text although it was
    // sent first.
    QTest::newRow("status passed whole")
        << QByteArray(R"({"type":"status","connected":true,"server":"203.0.113.9"})")
        << QStringList{R"(status {"connected":true,"server":"203.0.113.9","type":"status"})"}
        << QStringList();
    // The bar separates log lines and empty pieces are dropped, so "a||b|" gives a and b.
    QTest::newRow("logs a||b|") << QByteArray(R"({"type":"logs","logs":"a||b|"})") << QStringList()
                                << QStringList{"a", "b"};
    // Both frames arrive together and must be split at the line break. The first has no pubkey,
    // hence the two spaces, and the second no attempt, hence 0.
    QTest::newRow("two frames in one write") << QByteArray(R"({"type":"connected","attempt":1})"
                                                           "\n"
                                                           R"({"type":"disconnected"})")
                                             << QStringList{"up  1", "down 0"} << QStringList();
    QTest::newRow("other types ignored")
        << QByteArray(R"({"type":"stats","rxBytes":1})") << QStringList() << QStringList();
    // The closing brace is missing. Nothing is reported, and the connection has to survive,
    // because the marker sent afterwards must still get through.
    QTest::newRow("not JSON ignored")
        << QByteArray("{\"type\":\"connected\"") << QStringList() << QStringList();
}

void TestIpcClient::framesBecomeSignals()
{
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, events);
    QFETCH(QStringList, logs);
    Rig rig;
    QVERIFY(rig.pipe.listen());
    QVERIFY(rig.connectNow());
    rig.clear();
    // The line break completes the last frame of the row; the marker follows in the same write.
    rig.pipe.send(frames + "\n" + kEnd);
    QTRY_VERIFY(rig.logs.contains("end"));
    // Taken out again so that the comparison sees just the row's own lines.
    rig.logs.removeAll("end");
    QCOMPARE(rig.events, events);
    QCOMPARE(rig.logs, logs);
}

void TestIpcClient::commandsAreOneFrameEach()
{
    Rig rig;
    // The next activation gets 6 + 1 = 7.
    rig.state.seedAttempts(6);
    QVERIFY(rig.pipe.listen());
    QVERIFY(rig.connectNow());
    rig.client.deactivate();
    rig.client.requestStatus();
    rig.client.quit();
    // The caller's attempt of 99 must not reach the pipe; the client puts its own number in its
    // place.
    rig.client.activateJson({{"privateKey", "k"}, {"serverPort", 51820}, {"attempt", 99}});
    QString why = QStringLiteral("untouched");
    QVERIFY(rig.client.cleanLogs(&why));
    // A command that was sent leaves the reason alone.
    QCOMPARE(why, QStringLiteral("untouched"));
    // One status request from the connect and five commands.
    QTRY_COMPARE(rig.pipe.lines().size(), 6);
    const QByteArrayList lines = rig.pipe.lines();
    QCOMPARE(lines.mid(0, 4), (QByteArrayList{R"({"type":"status"})", R"({"type":"deactivate"})",
                                              R"({"type":"status"})", R"({"type":"quit"})"}));
    QCOMPARE(parse(lines.at(4)),
             QJsonObject({{"type", "activate"}, {"attempt", 7}, {"privateKey", "k"}, {"serverPort", 51820}}));
    QCOMPARE(lines.at(5), QByteArray(R"({"type":"cleanlogs"})"));
    QCOMPARE(rig.client.attempt(), 7);
}

// Commands without a connection go nowhere, later either; an activate still uses up its number.
void TestIpcClient::counterMovesWhileDisconnected()
{
    Rig rig;
    rig.state.seedAttempts(10);
    rig.client.activateJson({{"privateKey", "k"}});
    rig.client.activateJson({{"privateKey", "k"}});
    rig.client.deactivate();
    // 10 plus two activations; the deactivate takes no number.
    QCOMPARE(rig.client.attempt(), 12);
    // The one command that says so: clearing must not report a service that never heard it.
    QString why;
    QVERIFY(!rig.client.cleanLogs(&why));
    QCOMPARE(why, QStringLiteral("the service pipe is not connected"));
    QVERIFY(rig.pipe.listen());
    QVERIFY(rig.connectNow());
    rig.client.activateJson({{"privateKey", "k"}});
    // The connect's status request and the new activate. The three earlier commands were dropped,
    // not queued, or there would be more lines.
    QTRY_COMPARE(rig.pipe.lines().size(), 2);
    QCOMPARE(parse(rig.pipe.lines().at(1)).value("attempt").toInt(), 13);
}

void TestIpcClient::activateFile_data()
{
    QTest::addColumn<QString>("kind"); // missing, plain, sealed, foreign
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("log"); // empty: sent

    // The same profile serves the plain, sealed and foreign rows, so they differ only in how it is
    // stored.
    const QByteArray profile = R"({"privateKey":"k","serverPort":51820})";
    QTest::newRow("missing file") << "missing" << profile << "cannot open %1";
    QTest::newRow("plain profile") << "plain" << profile << "";
    QTest::newRow("sealed for this account") << "sealed" << profile << "";
    // A profile that cannot be unsealed ends with the same message as text that is not an object.
    QTest::newRow("sealed for another account") << "foreign" << profile << "config is not a JSON object";
    QTest::newRow("an array") << "plain" << QByteArray("[1,2]") << "config is not a JSON object";
    // Valid JSON, but with nothing in it to activate, so it is refused like an array.
    QTest::newRow("an empty object") << "plain" << QByteArray("{}") << "config is not a JSON object";
}

void TestIpcClient::activateFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, log);
    // The row's name is part of the file name, so the missing row cannot pick up a file written by
    // another one.
    const QString path = root.filePath(QStringLiteral("server-%1.json").arg(QTest::currentDataTag()));
    QByteArray stored = json;
    if (kind == "sealed") QVERIFY(OrvoProto::sealConfig(json, &stored));
    if (kind == "foreign") {
        QByteArray blob;
        // Sealed with a key of its own and given the usual tag: the file looks properly sealed,
        // but this account's key does not open it.
        QVERIFY(OrvoPlatform::UserKeySeal(root.filePath("other-account/seal.key")).seal(json, &blob));
        stored = OrvoProto::kSealTag + blob;
    }
    if (kind != "missing") writeFile(path, stored);
    Rig rig;
    QVERIFY(rig.pipe.listen());
    QVERIFY(rig.connectNow());
    rig.clear();
    rig.client.activateFile(path);
    if (log.isEmpty()) {
        QTRY_COMPARE(rig.pipe.lines().size(), 2);
        const QJsonObject sent = parse(rig.pipe.lines().at(1));
        QCOMPARE(sent.value("type").toString(), QStringLiteral("activate"));
        QCOMPARE(sent.value("privateKey").toString(), QStringLiteral("k"));
        QCOMPARE(rig.logs, QStringList());
    } else {
        // Only the message about opening names the path. QString::arg() warns when a text has no
        // place marker, so it is called just for that one.
        QCOMPARE(rig.logs, QStringList{log.contains("%1") ? log.arg(path) : log});
        QCOMPARE(rig.pipe.lines().size(), 1); // only the status request of the connect
    }
}

// Both errorOccurred and disconnected arrive for the one loss; the pipe is
// back by the retry, so nothing is started.
void TestIpcClient::oneLossOneDownOneRetry()
{
    Rig rig;
    QVERIFY(rig.pipe.listen());
    QVERIFY(rig.connectNow());
    rig.clear();
    QElapsedTimer clock;
    // Started before the loss, so the measured time covers the whole retry delay.
    clock.start();
    // The server keeps listening; only the one connection is cut, which is why the retry succeeds.
    rig.pipe.dropClient();
    QTRY_COMPARE(rig.events, QStringList{"down -1"});
    QCOMPARE(rig.logs, QStringList{kUnreachable});
    // The default limit of QTRY_COMPARE is five seconds; this one leaves room for the retry delay.
    QTRY_COMPARE_WITH_TIMEOUT(rig.logs, (QStringList{kUnreachable, kConnected}), 10000);
    QVERIFY(clock.elapsed() >= IpcClient::kRetryDelayMs * 95 / 100); // a coarse timer's leeway
    // Checked again after the reconnect, by which time a second report of the same loss would have
    // shown up.
    QCOMPARE(rig.events, QStringList{"down -1"});
    QTRY_COMPARE(rig.pipe.lines().size(), 2); // a status request per connection
    QVERIFY(rig.control.detached.isEmpty());
}

// Nobody answers: down, the retry's probe fails, the service program beside
// the interface starts in console mode, and the next connect reaches it.
void TestIpcClient::unreachablePipeStartsTheService()
{
    Rig rig;
    rig.control.appDir = root.filePath("app");
    QVERIFY(QDir().mkpath(rig.control.appDir));
    // The program only has to exist. The fake control records the start and runs nothing.
    writeFile(rig.control.serviceProgram(), "#!/bin/sh\n");
    // The pipe opens at the moment of the start, as if the service had come up. Until then nobody
    // listens, so both the first connect and the retry's probe fail.
    rig.control.onDetached = [&rig](const FakeServiceControl::Start&) { QVERIFY(rig.pipe.listen()); };
    // Clears a socket that an earlier test may have left at this path.
    QLocalServer::removeServer(FakePipeServer::path());
    rig.client.connectToService();
    QTRY_COMPARE_WITH_TIMEOUT(rig.logs.size(), 3, 10000);
    QCOMPARE(rig.logs, (QStringList{kUnreachable, "orvo-service spawned (portable)", kConnected}));
    QCOMPARE(rig.events, QStringList{"down -1"});
    QCOMPARE(rig.control.detached.size(), 1);
    QCOMPARE(rig.control.detached.at(0).program, rig.control.appDir + "/orvo-service");
    QCOMPARE(rig.control.detached.at(0).args, QStringList{"--console"});
    QCOMPARE(rig.control.detached.at(0).workDir, rig.control.appDir);
}

void TestIpcClient::spawnService_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("programThere");
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("starts");

    // The program is there and could be started, but an installed service is only waited for.
    QTest::newRow("installed: only waits")
        << true << true << true << "waiting for the ORVO service pipe" << 0;
    QTest::newRow("no program") << false << false << true << "orvo-service not found next to orvo-gui" << 0;
    // A start that fails is still one recorded attempt.
    QTest::newRow("start fails") << false << true << false << "cannot spawn orvo-service" << 1;
    QTest::newRow("portable start") << false << true << true << "orvo-service spawned (portable)" << 1;
}

void TestIpcClient::spawnService()
{
    QFETCH(bool, installed);
    QFETCH(bool, programThere);
    QFETCH(bool, startWorks);
    QFETCH(QString, log);
    QFETCH(int, starts);
    Rig rig;
    rig.control.installed = installed;
    rig.control.detachedStarts = startWorks;
    // A folder for each row, so the row without a program does not find one that another row
    // wrote.
    rig.control.appDir = root.filePath(QStringLiteral("spawn-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(rig.control.appDir));
    if (programThere) writeFile(rig.control.serviceProgram(), "#!/bin/sh\n");
    rig.client.spawnService();
    QCOMPARE(rig.logs, QStringList{log});
    QCOMPARE(rig.control.detached.size(), starts);
    // The portable start must not ask for administrator rights in any of these cases.
    QVERIFY(rig.control.elevated.isEmpty());
}

void TestIpcClient::runasInstallStart_data()
{
    QTest::addColumn<bool>("programThere");
    // Passed as an int, so the enum needs no registration with the test data; the test casts it
    // back.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("launched");
    QTest::addColumn<QStringList>("logs");

    const int started = int(ServiceControl::Elevated::Started);
    QTest::newRow("launched") << true << started << true << QStringList();
    // The fake would accept the start, so false can only come from the check for the program.
    QTest::newRow("no program: not even asked") << false << started << false << QStringList();
    // A refusal is the user's answer and stays out of the log; an unsafe folder is logged with its
    // path.
    QTest::newRow("declined or no polkit")
        << true << int(ServiceControl::Elevated::Refused) << false << QStringList();
    QTest::newRow("folder others can change")
        << true << int(ServiceControl::Elevated::UnsafeLocation) << false
        << QStringList{"orvo-service not run as administrator: other users can change /opt/orvo"};
}

void TestIpcClient::runasInstallStart()
{
    QFETCH(bool, programThere);
    QFETCH(int, result);
    QFETCH(bool, launched);
    QFETCH(QStringList, logs);
    Rig rig;
    rig.control.elevation = ServiceControl::Elevated(result);
    // Set for every row, so the empty logs of the other rows also show that the path is reported
    // in the unsafe case alone.
    rig.control.elevationWhy = QStringLiteral("/opt/orvo");
    rig.control.appDir = root.filePath(QStringLiteral("elevate-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(rig.control.appDir));
    if (programThere) writeFile(rig.control.serviceProgram(), "#!/bin/sh\n");
    QCOMPARE(rig.client.runasInstallStart(), launched);
    QCOMPARE(rig.logs, logs);
    QCOMPARE(rig.control.elevated.size(), programThere ? 1 : 0);
    if (programThere) {
        QCOMPARE(rig.control.elevated.at(0).program, rig.control.serviceProgram());
        QCOMPARE(rig.control.elevated.at(0).args, QStringList{"--install-start"});
        QCOMPARE(rig.control.elevated.at(0).workDir, rig.control.appDir);
    }
}

void TestIpcClient::longFrameDropsTheConnection_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("dropped");
    // 1 << 20 is 1048576 bytes. That many without a line break are still held; 1048577 are too
    // many.
    QTest::newRow("1 MiB waits for its line break") << (1 << 20) << false;
    QTest::newRow("one byte more drops") << (1 << 20) + 1 << true;
}

void TestIpcClient::longFrameDropsTheConnection()
{
    QFETCH(int, length);
    QFETCH(bool, dropped);
    Rig rig;
    QVERIFY(rig.pipe.listen());
    QVERIFY(rig.connectNow());
    rig.clear();
    // No line break among these bytes, so the client has to go on collecting them.
    rig.pipe.send(QByteArray(length, 'x'));
    if (dropped) {
        QTRY_COMPARE(rig.events, QStringList{"down -1"});
        QVERIFY(!rig.client.isConnected());
        return;
    }
    // Ends the long line, which is not JSON and is ignored. The marker behind it shows that the
    // connection is still in use.
    rig.pipe.send("\n" + kEnd);
    QTRY_COMPARE(rig.logs, QStringList{"end"});
    QCOMPARE(rig.events, QStringList());
}

// A process of another account serves the pipe: it sees a connection come and
// go and not one byte, whatever the interface asks to send.
void TestIpcClient::pipeOfAnotherAccountIsRefused()
{
    if (::geteuid() != 0) QSKIP("needs root to serve the pipe as another account");
    // A QTemporaryDir is open to its owner only, so the other account could not create its socket
    // there until the mode is widened.
    QTemporaryDir foreign;
    ::chmod(QFile::encodeName(foreign.path()).constData(), 0777);
    const QByteArray saved = qgetenv("ORVO_PIPE_DIR");
    qputenv("ORVO_PIPE_DIR", QFile::encodeName(foreign.path()));
    // Runs on every way out, including a failed check, so later code gets the earlier pipe folder
    // back.
    const auto restore = qScopeGuard([&saved] { qputenv("ORVO_PIPE_DIR", saved); });
    QProcess server;
    // The path is asked for after the variable has been set. The first argument is the account the
    // expected log line names, uid 65534.
    server.start(QStringLiteral(ORVO_OTHER_USER_HELPER), {"65534", "serve", FakePipeServer::path()});
    QByteArray said;
    // Each read empties the process's buffer, so the output is collected in said; the word may
    // also arrive in pieces over several polls.
    QTRY_VERIFY((said += server.readAllStandardOutput()).contains("listening"));
    // Guards run in reverse order: the client goes first, then the server is stopped, and the
    // variable is restored last.
    const auto stop = qScopeGuard([&server] {
        server.kill();
        server.waitForFinished();
    });

    Rig rig;
    rig.client.connectToService();
    QTRY_COMPARE(rig.events, QStringList{"down -1"});
    // value(0) gives an empty string when nothing was logged, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(rig.logs.value(0),
             QStringLiteral("the service pipe is served by another account (uid 65534) — not used"));
    // Asked for after the refusal on purpose: neither command may reach the other account.
    rig.client.activateJson({{"privateKey", "k"}});
    rig.client.deactivate();
    QVERIFY(!rig.client.isConnected());
    // Waits for the close, so that the helper's account of the connection is complete before it is
    // searched for data.
    QTRY_VERIFY((said += server.readAllStandardOutput()).contains("closed"));
    // "accepted" proves that a connection was made; without it the absence of data would prove
    // nothing.
    QVERIFY2(said.contains("accepted") && !said.contains("data"), said.constData());
}

// The client needs no widgets, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestIpcClient)
#include "test-ipc-client.moc"
