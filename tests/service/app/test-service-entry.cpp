// Runs the built orvo-service program as a user would.
#include "common/frame-reader.h"
#include "platform/local-pipe.h"
#include "platform/models/service-manager.h"
#include "tests/support/test-environment.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Compared byte for byte with stdout, so the spaces and line breaks count, and each dash is
// spelled out as its three UTF-8 bytes.
const QByteArray kHelp = "orvo-service \xe2\x80\x94 privileged VPN service scaffold\n"
                         "  --console      run in foreground (development; window is\n"
                         "                 hidden \xe2\x80\x94 ORVO_SHOW_CONSOLE=1 keeps it)\n"
                         "  --service      run under SCM (used by the service registration)\n"
                         "  --install      register the service (elevated)\n"
                         "  --uninstall    remove the service (elevated)\n"
                         "  --install-start register + start the service (elevated,\n"
                         "                 idempotent; asks a legacy console instance to quit)\n";

// Expected on stdout, not stderr, together with exit code 2.
const QByteArray kUsage = "orvo-service: pass --console or --service (see --help)\n";

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the program ends, for at most 10 seconds. The two output channels stay apart so
// that stdout can be compared exactly while an error message is looked up in stderr.
Run run(const QStringList& args)
{
    QProcess p;
    p.start(OrvoTest::programPath("orvo-service"), args);
    p.waitForFinished(10000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// One connection to the control pipe. A read may bring half a frame or several at once: the reader
// holds the incomplete rest and pending queues the finished frames, so next() hands them out one
// by one in order of arrival.
class Client
{
public:
    bool open()
    {
        // Takes the pipe by its full Windows name; staleSocketReplaced looks for the same socket
        // under the bare name "orvo".
        socket.connectToServer(OrvoPlatform::LocalPipe::socketPath(QStringLiteral("\\\\.\\pipe\\orvo")));
        return socket.waitForConnected(2000);
    }
    void send(const QByteArray& json)
    {
        // The newline ends the frame; without it the service would keep waiting for the rest.
        socket.write(json + "\n");
        socket.flush();
    }
    // Returns the oldest unread frame, at once if one is queued. An empty object means that
    // nothing came within ms, which consoleSession also uses to show that a client was not
    // addressed. Because the socket is polled in 50 ms slices, the wait can run slightly past ms.
    QJsonObject next(int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (pending.isEmpty() && t.elapsed() < ms) {
            socket.waitForReadyRead(50);
            for (const QByteArray& f : reader.feed(socket.readAll()))
                pending.append(QJsonDocument::fromJson(f).object());
        }
        return pending.isEmpty() ? QJsonObject() : pending.takeFirst();
    }
    QLocalSocket socket;

private:
    OrvoProto::FrameReader reader;
    QList<QJsonObject> pending;
};

// Returns once the program has announced that it listens, so a Client may connect right away. The
// extra arguments follow --backend=stub, and as the last selector wins, a backend given there
// would replace the stub.
bool startConsole(QProcess& p, const QStringList& extra = {})
{
    p.start(OrvoTest::programPath("orvo-service"), QStringList{"--backend=stub", "--console"} + extra);
    if (!p.waitForStarted(5000)) return false;
    QElapsedTimer t;
    t.start();
    while (!p.readAllStandardOutput().contains("[orvo-service] listening") && t.elapsed() < 5000) {
        // A false result can just mean 100 ms without output, so the start is given up early only
        // if the process has also ended.
        if (!p.waitForReadyRead(100) && p.state() != QProcess::Running) return false;
    }
    return t.elapsed() < 5000;
}

// Carries attempt 3, while the frames consoleSession expects in answer from the stub carry attempt
// 0.
const QByteArray kProfile =
    R"({"type":"activate","attempt":3,"privateKey":"k","serverPublicKey":"pk",)"
    R"("serverPort":51820,"deviceIpv4Address":"10.0.0.2/32","serverIpv4AddrIn":"203.0.113.9"})";

} // namespace

class TestServiceEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void consoleSession();
    void backendSelection_data();
    void backendSelection();
    void secondInstanceRefused();
    void staleSocketReplaced();
    void stoppedConsoleLeavesNothingRunning();

private:
    QTemporaryDir dir;
};

void TestServiceEntry::initTestCase()
{
    OrvoTest::isolateFolders(dir);
    // A child copies the environment when it starts, so this has to be set before the first
    // console. stoppedConsoleLeavesNothingRunning depends on the short idle time to see its
    // supervisor end within 10 seconds.
    qputenv("ORVO_SCM_IDLE_MS", "300"); // for every supervisor the consoles start
}

// Code 0 goes with the help text, 2 with a command line that names no mode, and 1 with a mode that
// was recognised but could not run.
void TestServiceEntry::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("help") << QStringList{"--help"} << 0 << kHelp;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << kHelp;
    // Were --console obeyed here, the program would stay in the foreground and run() would hit its
    // time limit.
    QTest::newRow("first deciding wins") << QStringList{"--help", "--console"} << 0 << kHelp;
    QTest::newRow("nothing") << QStringList{} << 2 << kUsage;
    // Without a path the word counts as no mode and gives the usage text with code 2; with a path,
    // as in the last row, it is tried and fails with code 1.
    QTest::newRow("tunneldaemon alone") << QStringList{"tunneldaemon"} << 2 << kUsage;
    QTest::newRow("selector alone") << QStringList{"--backend=stub"} << 2 << kUsage;
    QTest::newRow("case differs") << QStringList{"--HELP", "--Console"} << 2 << kUsage;
    // Stdout stays empty because the reason goes to stderr, where TestServiceHost::serviceByHand
    // checks it.
    QTest::newRow("service by hand") << QStringList{"--service"} << 1 << QByteArray();
    QTest::newRow("tunneldaemon by hand") << QStringList{"tunneldaemon", "/nonexistent"} << 1 << QByteArray();
}

void TestServiceEntry::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    const Run r = run(args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
}

// The steps build on each other: the second activate fails only because the first one is still up.
// Two clients are needed to tell a broadcast from a reply to the sender, and each frame has to be
// taken by its client, or the next comparison would meet the old one.
void TestServiceEntry::consoleSession()
{
    QProcess service;
    QVERIFY(startConsole(service));
    Client a, b;
    QVERIFY(a.open());
    QVERIFY(b.open());

    a.send(kProfile);
    QElapsedTimer t;
    t.start();
    // b did not send the activate, so receiving this frame shows that it is broadcast.
    QCOMPARE(b.next(), QJsonObject({{"type", "connected"}, {"pubkey", "pk"}, {"attempt", 0}}));
    // The bound is below one second because the timer starts after the send and so can miss part
    // of the delay.
    QVERIFY2(t.elapsed() >= 800, "the stub comes up about a second after activate");
    QCOMPARE(a.next().value("type").toString(), QStringLiteral("connected"));

    a.send(R"({"type":"status"})");
    const QJsonObject status = a.next();
    QCOMPARE(status.value("type").toString(), QStringLiteral("status"));
    QCOMPARE(status.value("server").toString(), QStringLiteral("203.0.113.9"));

    a.send(R"({"type":"logs"})");
    const QString logs = a.next().value("logs").toString();
    QVERIFY(logs.contains("|"));
    QVERIFY(logs.contains("connected (stub)"));

    b.send(kProfile); // already active: every client hears code 1
    // That this is b's next frame also shows that the status and logs replies went to a alone.
    for (Client* c : {&a, &b})
        QCOMPARE(c->next(), QJsonObject({{"type", "backendFailure"}, {"errorCode", 1}, {"attempt", 0}}));

    b.send(R"({"type":"activate"})"); // invalid: sender only, no attempt
    QCOMPARE(b.next(), QJsonObject({{"type", "backendFailure"}, {"errorCode", 2}}));
    // Silence can only be shown by waiting; 300 ms keeps that short, where the default would cost
    // 3 seconds.
    QCOMPARE(a.next(300), QJsonObject());

    a.send(R"({"type":"deactivate"})");
    for (Client* c : {&a, &b})
        QCOMPARE(c->next(), QJsonObject({{"type", "disconnected"}, {"attempt", 0}}));

    a.send(R"({"type":"quit"})");
    // Unlike the answer to deactivate, this frame has no attempt member, and the comparison of
    // whole objects would notice one.
    for (Client* c : {&a, &b})
        QCOMPARE(c->next(), QJsonObject({{"type", "disconnected"}}));
    QVERIFY(service.waitForFinished(5000));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 0);
}

// Each backend names itself in its first log line.
void TestServiceEntry::backendSelection_data()
{
    QTest::addColumn<QStringList>("selectors");
    QTest::addColumn<QString>("firstLog");

    QTest::newRow("stub") << QStringList{"--backend=stub"} << "stub backend initialized";
    QTest::newRow("last selector wins")
        << QStringList{"--backend=stub", "--backend=wintun"} << "wintun backend constructed";
    // A value that differs in case is not an error: the service starts with the same backend as in
    // the default row.
    QTest::newRow("case-sensitive value")
        << QStringList{"--backend=Stub"} << "tunnel service backend initialized";
    QTest::newRow("default") << QStringList{} << "tunnel service backend initialized";
}

// Starts the program directly because startConsole puts --backend=stub in front, which would
// defeat the default row.
void TestServiceEntry::backendSelection()
{
    QFETCH(QStringList, selectors);
    QFETCH(QString, firstLog);
    QProcess service;
    service.start(OrvoTest::programPath("orvo-service"), selectors + QStringList{"--console"});
    QVERIFY(service.waitForStarted(5000));
    QByteArray out;
    // Each retry drains the channel, so the pieces are collected in out; the word is then found
    // even if it arrives split.
    QTRY_VERIFY_WITH_TIMEOUT((out += service.readAllStandardOutput()).contains("listening"), 5000);
    Client c;
    QVERIFY(c.open());
    c.send(R"({"type":"logs"})");
    // The entries are joined by '|', so section 0 of "x|y" is "x", the oldest one. Comparing its
    // end allows for a prefix before the message.
    const QString first = c.next().value("logs").toString().section('|', 0, 0);
    QVERIFY2(first.endsWith(firstLog), qPrintable(first));
    c.send(R"({"type":"quit"})");
    QVERIFY(service.waitForFinished(5000));
    QCOMPARE(service.exitCode(), 0);
}

void TestServiceEntry::secondInstanceRefused()
{
    QProcess first;
    QVERIFY(startConsole(first));
    // Must end by itself within the limit of run(), as the refused instance exits instead of
    // waiting for the pipe.
    const Run second = run({"--console", "--backend=stub"});
    QCOMPARE(second.code, 1);
    QVERIFY2(second.err.contains("IPC server failed to start: stale pipe exists and cannot be removed"),
             second.err.constData());
    Client c; // the first keeps serving
    QVERIFY(c.open());
    c.send(R"({"type":"status"})");
    QCOMPARE(c.next().value("type").toString(), QStringLiteral("status"));
    c.send(R"({"type":"quit"})");
    QVERIFY(first.waitForFinished(5000));
}

void TestServiceEntry::staleSocketReplaced()
{
    QProcess crashed;
    QVERIFY(startConsole(crashed));
    crashed.kill(); // leaves its socket file behind
    crashed.waitForFinished(5000);
    // Checks the premise: with no leftover file, the second start would prove nothing about
    // replacing one.
    QVERIFY(QFile::exists(OrvoPlatform::LocalPipe::socketPath("orvo")));

    QProcess next;
    QVERIFY(startConsole(next));
    Client c;
    QVERIFY(c.open());
    c.send(R"({"type":"quit"})");
    QVERIFY(next.waitForFinished(5000));
    QCOMPARE(next.exitCode(), 0);
}

// Ctrl+C on the console: the supervisor its driver client started ends once
// idle, so nothing of ORVO stays behind.
void TestServiceEntry::stoppedConsoleLeavesNothingRunning()
{
    if (::geteuid() != 0) QSKIP("only root starts the service supervisor");
    QProcess console;
    QVERIFY(startConsole(console));
    QLocalSocket probe;
    // The supervisor is not a child of this test, so its process id is read from the credentials
    // of the socket's peer.
    probe.connectToServer(OrvoPlatform::ServiceManager::socketPath());
    QVERIFY(probe.waitForConnected(2000));
    uint uid = 1;
    qint64 supervisor = 0;
    QVERIFY(OrvoPlatform::LocalPipe::peerCredentials(probe.socketDescriptor(), &uid, &supervisor));
    // Closed before the wait below, so that the test is not itself a client of the supervisor that
    // is meant to become idle.
    probe.disconnectFromServer();
    QCOMPARE(::kill(pid_t(console.processId()), SIGINT), 0);
    QVERIFY(console.waitForFinished(5000));
    // Signal 0 delivers nothing and just tests whether the process id exists, so a non-zero result
    // means the supervisor has gone.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(supervisor), 0) != 0, 10000);
    QVERIFY(!QFile::exists(OrvoPlatform::ServiceManager::socketPath()));
}

QTEST_GUILESS_MAIN(TestServiceEntry)
#include "test-service-entry.moc"
