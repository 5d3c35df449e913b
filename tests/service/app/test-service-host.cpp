// orvo-service as the main service under the service supervisor: install,
// uninstall, install-and-start, the status it reports, restart after a crash.
// Privileged: only root installs services; every run has private folders of
// its own and ends its supervisor.
#include "common/frame-reader.h"
#include "platform/local-pipe.h"
#include "platform/models/service-manager.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace OrvoPlatform;

namespace {

const QString kName = QStringLiteral("ORVO-service");

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// With a prefix, its first word becomes the program and the rest goes ahead of the real command:
// {"setpriv", "--clear-groups"} with {"--install"} runs setpriv --clear-groups <program>
// --install.
Run run(const QStringList& args, const QString& program = OrvoTest::programPath("orvo-service"),
        const QStringList& prefix = {})
{
    QProcess p;
    if (prefix.isEmpty()) {
        p.start(program, args);
    } else {
        p.start(prefix.first(), prefix.mid(1) + QStringList{program} + args);
    }
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Polls every millisecond because some states are brief. A failed query counts as "not yet", and
// out is written only when the state was seen, so after a timeout it still holds the caller's old
// value.
bool waitFor(ServiceManager& scm, ServiceState state, ServiceStatus* out = nullptr, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    ServiceStatus s;
    while (t.elapsed() < ms) {
        if (scm.queryStatus(kName, &s) == 0 && s.state == state) {
            if (out) *out = s;
            return true;
        }
        QThread::msleep(1);
    }
    return false;
}

// One round trip on the control pipe.
QJsonObject askStatus()
{
    QLocalSocket socket;
    socket.connectToServer(LocalPipe::socketPath("orvo"));
    // An empty object instead of a failure lets callers repeat the question with QTRY_COMPARE
    // while the service is still opening its pipe.
    if (!socket.waitForConnected(2000)) return {};
    socket.write(R"({"type":"status"})"
                 "\n");
    socket.flush();
    OrvoProto::FrameReader reader;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        socket.waitForReadyRead(100);
        const QList<QByteArray> frames = reader.feed(socket.readAll());
        if (!frames.isEmpty()) return QJsonDocument::fromJson(frames.first()).object();
    }
    return {};
}

// Returns the raw bytes of the service's saved record, so that a comparison notices any change in
// its content; empty if the file cannot be opened.
QByteArray record()
{
    QFile f(qEnvironmentVariable("ORVO_PROGRAMDATA") + "/services/ORVO-service.json");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests share one supervisor, one set of folders and one service name. A test that installs
// the service must also remove it and wait until it is gone, because notRoot and
// refusesReplaceableProgram expect error 1060, the Windows code for a service that does not exist.
class TestServiceHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceByHand();
    void notRoot_data();
    void notRoot();
    void installTwiceThenUninstall();
    void refusesReplaceableProgram_data();
    void refusesReplaceableProgram();
    void installStartReportsAndRestarts();
    void consoleInstanceAskedToQuit();

private:
    QTemporaryDir dir;
    ServiceManager scm;
};

void TestServiceHost::initTestCase()
{
    if (::geteuid() != 0) QSKIP("only root installs services");
    OrvoTest::isolateFolders(dir);
    // Qt's permission flags use one hex digit each for owner, user, group and others, so 0x7755 is
    // mode 0755. A QTemporaryDir starts out open to its owner alone, and notRoot runs its commands
    // as another user who has to get through this folder.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)); // nobody must reach the socket
    // Has to be set before scm.open and before the first child, which inherits it.
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    QCOMPARE(scm.open(ServiceManager::AllAccess), 0);
}

void TestServiceHost::cleanupTestCase()
{
    // Without root, initTestCase was skipped before it opened anything, so there is no supervisor
    // to end.
    if (::geteuid() == 0) QCOMPARE(scm.shutdownSupervisor(), 0);
}

void TestServiceHost::serviceByHand()
{
    // Error 1063 is what Windows reports when a program calls the dispatcher without having been
    // started by the service control manager.
    const Run r = run({"--service"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains(
                 "StartServiceCtrlDispatcher failed (error 1063) \xe2\x80\x94 are you running as a service?"),
             r.err.constData());
}

void TestServiceHost::notRoot_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("install") << "--install";
    QTest::newRow("uninstall") << "--uninstall";
    QTest::newRow("install-start") << "--install-start";
}

// The uninstall row also shows the order of the checks: the service does not exist, yet the answer
// is 5 (access denied) and not 1060, so the caller is turned away before the name is looked up.
void TestServiceHost::notRoot()
{
    QFETCH(QString, command);
    // Dropping the user id alone would leave the child root's groups, so the group and the
    // supplementary groups are changed too.
    const Run r = run({command}, OrvoTest::programPath("orvo-service"),
                      {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("OpenSCManager failed (error 5) \xe2\x80\x94 run elevated"), r.err.constData());
    // Asked through the test's own root connection, so the answer does not depend on the rights of
    // the refused command.
    QCOMPARE(scm.openService(kName, ServiceRight::QueryStatus), 1060);
}

// Follows one registration through its life: created, left untouched by a second install, repaired
// when its command line is out of date, then removed. Each step starts from the record the
// previous one left.
void TestServiceHost::installTwiceThenUninstall()
{
    const QString program = OrvoTest::programPath("orvo-service");
    Run r = run({"--install"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("[orvo-service] installed: ORVO-service (auto start, restart on failure)\n"));
    ServiceConfig config;
    QCOMPARE(scm.queryConfig(kName, &config), 0);
    QCOMPARE(config.displayName, QStringLiteral("ORVO VPN service"));
    QCOMPARE(config.type, ServiceType::OwnProcess);
    QCOMPARE(config.startType, StartType::Auto);
    // The quotes keep a program path with spaces together as one word of the command line.
    QCOMPARE(config.commandLine, "\"" + program + "\" --service");
    const QJsonObject saved = QJsonDocument::fromJson(record()).object();
    // In this Windows notation the system account (SY) and administrators (BA) get full access
    // (GA), while interactive users (IU) get LC and RP, which for a service mean querying its
    // status and starting it, but not stopping it.
    QCOMPARE(saved.value("accessRule").toString(),
             QStringLiteral("D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)"));
    // Each of the first three failures is followed by a restart after 2000 ms, and the failure
    // count starts afresh after 100 seconds without one. installStartReportsAndRestarts measures
    // the first of these delays.
    QCOMPARE(saved.value("failureActions").toObject(),
             QJsonObject({{"resetSeconds", 100}, {"delays", QJsonArray{2000, 2000, 2000}}}));

    const QByteArray before = record();
    r = run({"--install"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("[orvo-service] already installed: ORVO-service\n"));
    // Equal bytes show that the repeated install changed nothing, not even a field that the test
    // does not look at.
    QCOMPARE(record(), before);

    config.commandLine = "\"/opt/old/orvo-service\" --service"; // a registration left by an older copy
    QCOMPARE(scm.changeConfig(kName, config), 0);
    r = run({"--install"});
    QCOMPARE(r.code, 0);
    // Only the start is compared, which leaves room for further output after this line.
    QVERIFY(r.out.startsWith("[orvo-service] already installed: ORVO-service\n"));
    QCOMPARE(scm.queryConfig(kName, &config), 0);
    // The install points an existing registration at the program that was just run, and the start
    // type survives the change.
    QCOMPARE(config.commandLine, "\"" + program + "\" --service");
    QCOMPARE(config.startType, StartType::Auto);

    r = run({"--uninstall"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("[orvo-service] uninstalled\n"));
    QCOMPARE(scm.openService(kName, ServiceRight::QueryStatus), 1060);
    // Removing is not idempotent as installing is: a second uninstall finds no service and exits
    // with 1.
    r = run({"--uninstall"});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("OpenService failed (error 1060)"));
}

// In each row exactly one of the two, folder or program, can be written by group or others. Either
// is enough to swap the program, since write access to a folder allows its files to be replaced.
void TestServiceHost::refusesReplaceableProgram_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::newRow("folder writable by all") << 0777 << 0755;
    QTest::newRow("folder writable by group") << 0775 << 0755;
    QTest::newRow("program writable by all") << 0755 << 0757;
    QTest::newRow("program writable by group") << 0755 << 0775;
}

void TestServiceHost::refusesReplaceableProgram()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    // The modes are printed in decimal, so 0777 and 0755 give "copy-511-493". Each row needs a
    // folder of its own because QFile::copy does not overwrite an existing file.
    const QString copyDir = dir.filePath(QStringLiteral("copy-%1-%2").arg(folderMode).arg(fileMode));
    QVERIFY(QDir().mkpath(copyDir));
    const QString copy = copyDir + "/orvo-service";
    QVERIFY(QFile::copy(OrvoTest::programPath("orvo-service"), copy));
    // chmod sets the mode exactly, whereas the mode of a newly created folder is reduced by the
    // umask, which could remove the very write bits under test.
    QCOMPARE(::chmod(QFile::encodeName(copy).constData(), mode_t(fileMode)), 0);
    QCOMPARE(::chmod(QFile::encodeName(copyDir).constData(), mode_t(folderMode)), 0);
    for (const char* command : {"--install", "--install-start"}) {
        const Run r = run({QString::fromLatin1(command)}, copy);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("refusing to register " + copy.toUtf8()), r.err.constData());
        // Checked after each command, so a refusal that had already left a registration behind
        // would be noticed.
        QCOMPARE(scm.openService(kName, ServiceRight::QueryStatus), 1060);
    }
}

void TestServiceHost::installStartReportsAndRestarts()
{
    // Left readable by everyone by an older version: closed to others at start.
    const QString logPath = qEnvironmentVariable("ORVO_PROGRAMDATA") + "/tunnel-daemon.log";
    QFile::remove(logPath);
    // The temporary QFile closes at once and leaves an empty file, so whatever the log holds later
    // was written by the service.
    QVERIFY(QFile(logPath).open(QIODevice::WriteOnly));
    QCOMPARE(::chmod(QFile::encodeName(logPath).constData(), 0644), 0);
    Run r = run({"--install-start"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.endsWith("[orvo-service] running\n"), r.out.constData());
    // Retried because the pipe may not answer yet at the moment the installer prints "running".
    QTRY_COMPARE(askStatus().value("type").toString(), QStringLiteral("status"));
    const QByteArray log = [] {
        QFile f(qEnvironmentVariable("ORVO_PROGRAMDATA") + "/tunnel-daemon.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The pattern is anchored at both ends and '.' does not match a line feed, so the log must
    // consist of this single line ending in CRLF.
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d logperms: grant Users RW OK \\| "
                                "GetSecInfo=0; .*usersRights=0x0012019f write=yes\r\n$")
                 .match(QString::fromUtf8(log))
                 .hasMatch(),
             log.constData());
    const QString faults = OrvoTest::logModeFaults({logPath}, {});
    QVERIFY2(faults.isEmpty(), qPrintable(faults));

    // Stop, then start again to watch every state with rising check-points.
    ServiceStatus running, stopping, stopped, pending;
    QVERIFY(waitFor(scm, ServiceState::Running, &running));
    QCOMPARE(running.controlsAccepted, AcceptControl::Stop | AcceptControl::Shutdown);
    QCOMPARE(running.waitHintMs, 0u);
    QCOMPARE(running.win32ExitCode, 0u);
    // The control call itself returns the stop-pending status, so this brief state cannot be
    // missed between two polls.
    QCOMPARE(scm.controlService(kName, ServiceControl::Stop, &stopping), 0);
    QCOMPARE(stopping.state, ServiceState::StopPending);
    QCOMPARE(stopping.waitHintMs, 5000u);
    QVERIFY(stopping.checkPoint > running.checkPoint);
    QVERIFY(waitFor(scm, ServiceState::Stopped, &stopped));
    QCOMPARE(stopped.waitHintMs, 3000u);
    QVERIFY(stopped.checkPoint > stopping.checkPoint);
    QCOMPARE(scm.startService(kName), 0);
    // Start-pending lasts only until the service reports running: a test
    // descheduled under load can first see running, whose check-point then
    // still counts the start-pending report before it.
    QTRY_VERIFY(scm.queryStatus(kName, &pending) == 0 &&
                (pending.state == ServiceState::StartPending || pending.state == ServiceState::Running));
    if (pending.state == ServiceState::StartPending) {
        QVERIFY(waitFor(scm, ServiceState::Running, &running));
        QVERIFY(running.checkPoint > pending.checkPoint);
    } else {
        running = pending;
        // The start-pending report counts one and the running report another, so 2 is the lowest
        // value possible here.
        QVERIFY(running.checkPoint >= 2);
    }

    // A killed service comes back after the failure action's 2000 ms.
    ::kill(pid_t(running.processId), SIGKILL);
    QElapsedTimer t;
    t.start();
    // The supervisor stays in this state for the 2000 ms before the restart, which leaves the
    // polling ample time to see it.
    QVERIFY(waitFor(scm, ServiceState::Stopped, &stopped));
    // 1067 is the Windows code for a process that ended unexpectedly; an orderly stop would leave
    // 0.
    QCOMPARE(stopped.win32ExitCode, 1067u);
    QVERIFY(waitFor(scm, ServiceState::Running, &running));
    // The timer starts just after the kill and can miss a little of the delay, hence 50 ms less
    // than 2000.
    QVERIFY2(t.elapsed() >= 1950, qPrintable(QString::number(t.elapsed())));
    QTRY_COMPARE(askStatus().value("type").toString(), QStringLiteral("status"));

    // Already running: the quit frame is ignored, the start finds it running.
    r = run({"--install-start"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("[orvo-service] legacy console instance asked to quit\n"
                               "[orvo-service] already installed: ORVO-service\n"
                               "[orvo-service] running\n"));
    QCOMPARE(scm.queryStatus(kName, &pending), 0);
    // The same process id shows that the service was neither stopped nor restarted by the second
    // --install-start.
    QCOMPARE(pending.processId, running.processId);

    r = run({"--uninstall"}); // while running: gone once it stopped
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("[orvo-service] uninstalled\n"));
    // Uninstalling a running service returns before the record has gone, so the lookup is repeated
    // until it fails.
    QTRY_COMPARE(scm.openService(kName, ServiceRight::QueryStatus), 1060);
}

void TestServiceHost::consoleInstanceAskedToQuit()
{
    // A service that reported stopped may still be closing its pipe.
    QTRY_VERIFY(!LocalPipe::isAnswering(LocalPipe::socketPath("orvo"), 100));
    QProcess console;
    console.start(OrvoTest::programPath("orvo-service"), {"--backend=stub", "--console"});
    QVERIFY(console.waitForStarted());
    QVERIFY2(console.waitForReadyRead(15000), console.readAllStandardError().constData());
    QVERIFY(console.readAllStandardOutput().contains("listening"));
    // Connected before the installer starts, so that this client is there to receive the console's
    // farewell frame.
    QLocalSocket client;
    client.connectToServer(LocalPipe::socketPath("orvo"));
    QVERIFY(client.waitForConnected(2000));

    // Started without waiting, unlike run(), so the test can follow the sequence: the frame
    // arrives, the console exits, then the installer finishes.
    QProcess installer;
    installer.start(OrvoTest::programPath("orvo-service"), {"--install-start"});
    QVERIFY(client.waitForReadyRead(15000));
    QCOMPARE(client.readAll(), QByteArray("{\"type\":\"disconnected\"}\n"));
    QVERIFY(console.waitForFinished(15000));
    // Code 0 shows that the console left by itself after the quit frame and was not killed.
    QCOMPARE(console.exitCode(), 0);
    QVERIFY(installer.waitForFinished(15000));
    QCOMPARE(installer.exitCode(), 0);
    QCOMPARE(installer.readAllStandardOutput(),
             QByteArray("[orvo-service] legacy console instance asked to quit\n"
                        "[orvo-service] installed: ORVO-service (auto start, restart on failure)\n"
                        "[orvo-service] running\n"));
    // The console process has ended by now, so the answer comes from the newly installed service.
    QTRY_COMPARE(askStatus().value("type").toString(), QStringLiteral("status"));
    QCOMPARE(run({"--uninstall"}).code, 0);
    QTRY_COMPARE(scm.openService(kName, ServiceRight::QueryStatus), 1060);
}

QTEST_GUILESS_MAIN(TestServiceHost)
#include "test-service-host.moc"
