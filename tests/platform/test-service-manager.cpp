// The service supervisor through its client API, with a fake service.
// Privileged: only root starts the supervisor; every run has private folders
// (records, socket) of its own and ends its supervisor.
#include "platform/local-pipe.h"
#include "platform/models/service-manager.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace OrvoPlatform;

namespace {

// The path is fixed when the test is built. The same program serves as the service, with a name
// and a mode as arguments, and as the unprivileged client in asNobody().
const QString kFake = QStringLiteral(ORVO_FAKE_SERVICE);

// The path is quoted so that blanks in it do not split the command line. The three-argument arg()
// replaces the places in one pass, so a percent sign in the path is not taken for another place.
// The dependencies are names that no test creates, and starts succeed all the same.
ServiceConfig fakeService(const QString& name, const QString& mode, StartType start = StartType::Demand)
{
    ServiceConfig c;
    c.name = name;
    c.displayName = QStringLiteral("Fake ") + name;
    c.startType = start;
    c.commandLine = QStringLiteral("\"%1\" %2 %3").arg(kFake, name, mode);
    c.dependencies = QStringList{"Nsi", "TcpIp"};
    return c;
}

// Asks every 5 ms until the service is in the wanted state, or gives up after ms. A state that
// comes and goes between two queries is not seen, so waiting for a pending state works only while
// the service stays in it long enough. `out` is written on success alone.
bool waitFor(ServiceManager& scm, const QString& name, ServiceState state, ServiceStatus* out = nullptr,
             int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    ServiceStatus s;
    while (t.elapsed() < ms) {
        if (scm.queryStatus(name, &s) == 0 && s.state == state) {
            if (out) *out = s;
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// For what must not happen: true when `holds` stays true for `ms`, checked
// throughout, false at the first moment it does not.
template <typename Check> bool holdsFor(int ms, Check holds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!holds()) return false;
        QThread::msleep(10);
    }
    // One more check after the last sleep, which also makes a time of 0 test the condition once.
    return holds();
}

// The service's status, as its process id and state.
ServiceStatus statusOf(ServiceManager& scm, const QString& name)
{
    ServiceStatus s;
    // Keeps a status that was not filled in apart from that of a stopped service, which reports
    // process id 0.
    s.processId = -1;
    scm.queryStatus(name, &s);
    return s;
}

// The fake service's client mode, run as nobody.
int asNobody(const QString& op, const QString& name)
{
    QProcess p;
    p.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", kFake, "client", op, name});
    p.waitForFinished(20000);
    bool ok = false;
    const int code = p.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? code : -1;
}

// Signal 0 sends nothing and just tests whether the process exists. The check for a positive pid
// matters because kill() takes 0 and negative values as process groups or as every process. A
// process that has ended but has not been reaped by its parent still counts as alive.
bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The process behind the supervisor's socket; 0 when none answers.
qint64 supervisorPid()
{
    QLocalSocket probe;
    probe.connectToServer(ServiceManager::socketPath());
    if (!probe.waitForConnected(2000)) return 0;
    uint uid = 1;
    qint64 pid = 0;
    return LocalPipe::peerCredentials(probe.socketDescriptor(), &uid, &pid) ? pid : 0;
}

} // namespace

// The test functions run in the order declared and, apart from the idle test, share the connection
// scm and the supervisor behind it. A test that ends that supervisor has to call scm.open() again,
// since the following tests and cleanupTestCase() need one running. Service names differ from test
// to test, because a record stays until it is deleted.
class TestServiceManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void records();
    void invalidCreate_data();
    void invalidCreate();
    void lifecycle();
    void startWhileStoppedProcessLingers();
    void deleteWhileStartWaitsForLingerer();
    void startErrors_data();
    void startErrors();
    void controlErrors_data();
    void controlErrors();
    void crashRestartsAfterDelay();
    void crashWithoutActionsStaysStopped();
    void recreatedServiceKeepsOldRestartAway();
    void deleteWhileRunning();
    void accessByUser();
    void kernelDriver();
    void dispatcherByHand();
    void recordsOutliveSupervisor();
    void terminationSignalShutsDown();
    void idleSupervisorEndsAndComesBack();

private:
    // Declared before scm and so destroyed after it: the connection closes before the folders are
    // removed.
    QTemporaryDir dir;
    ServiceManager scm;
};

void TestServiceManager::initTestCase()
{
    if (::geteuid() != 0) QSKIP("only root starts the service supervisor");
    OrvoTest::isolateFolders(dir);
    // QTemporaryDir creates its folder for the owner alone. This adds read and search rights for
    // group and others, so that the client run as nobody can get to the socket.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)); // nobody must reach the socket
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    // The machine the supervisor sees: no logind yet, the usual login range.
    QVERIFY(QDir().mkpath(dir.filePath("login-root/etc")));
    QFile defs(dir.filePath("login-root/etc/login.defs"));
    QVERIFY(defs.open(QIODevice::WriteOnly));
    // nobody, with uid 65534, lies above this range, which accessByUser() relies on.
    defs.write("UID_MIN 1000\nUID_MAX 60000\n");
    defs.close();
    qputenv("ORVO_LOGIN_ROOT", QFile::encodeName(dir.filePath("login-root")));
    // Starts the supervisor if none is running, so the folders and variables above have to be in
    // place by now.
    QCOMPARE(scm.open(ServiceManager::AllAccess), 0);
}

void TestServiceManager::cleanupTestCase()
{
    // Qt Test calls this function even after a skip in initTestCase(), when there is no supervisor
    // to end.
    if (::geteuid() != 0) return;
    QCOMPARE(scm.shutdownSupervisor(), 0);
    QVERIFY(!QFile::exists(ServiceManager::socketPath()));
}

void TestServiceManager::records()
{
    const ServiceConfig config = fakeService("rec", "normal");
    QCOMPARE(scm.createService(config), 0);
    QCOMPARE(scm.createService(config), 1073);
    QCOMPARE(scm.openService("rec", ServiceRight::AllAccess), 0);
    QCOMPARE(scm.openService("nothing", ServiceRight::QueryStatus), 1060);
    ServiceConfig back;
    QCOMPARE(scm.queryConfig("rec", &back), 0);
    // Comparing the JSON form covers the stored fields at once, the dependencies included.
    QCOMPARE(back.toJson(), config.toJson());

    back.commandLine = "\"/elsewhere/prog\" --service";
    back.name = "renamed"; // the name is not changed by a config change
    QCOMPARE(scm.changeConfig("rec", back), 0);
    // Overwrites back, so the next two checks see what the supervisor stored and not what was
    // sent.
    QCOMPARE(scm.queryConfig("rec", &back), 0);
    QCOMPARE(back.name, QStringLiteral("rec"));
    QCOMPARE(back.commandLine, QStringLiteral("\"/elsewhere/prog\" --service"));

    const QString records = qEnvironmentVariable("ORVO_PROGRAMDATA") + "/services";
    QVERIFY(QFile::exists(records + "/rec.json"));
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(records).constData(), &st), 0);
    // The records hold the command lines that the supervisor runs as root, so the folder is closed
    // to everyone but its owner.
    QCOMPARE(st.st_mode & 0777, 0700u);
    ServiceStatus status;
    QCOMPARE(scm.queryStatus("rec", &status), 0);
    QCOMPARE(status.state, ServiceState::Stopped);
    QCOMPARE(scm.deleteService("rec"), 0); // stopped: gone at once
    QCOMPARE(scm.openService("rec", ServiceRight::QueryStatus), 1060);
    QVERIFY(!QFile::exists(records + "/rec.json"));
}

void TestServiceManager::invalidCreate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("code");
    // A service name becomes the file name of its record, as in services/rec.json. A slash or ".."
    // in it could lead out of that folder, so such names are refused along with the empty one.
    QTest::newRow("empty name") << ""
                                << "\"/bin/true\"" << 123;
    QTest::newRow("slash in name") << "a/b"
                                   << "\"/bin/true\"" << 123;
    QTest::newRow("dot name") << ".."
                              << "\"/bin/true\"" << 123;
    QTest::newRow("no command line") << "x"
                                     << "" << 87;
}

void TestServiceManager::invalidCreate()
{
    QFETCH(QString, name);
    QFETCH(QString, commandLine);
    QFETCH(int, code);
    ServiceConfig c;
    c.name = name;
    c.commandLine = commandLine;
    QCOMPARE(scm.createService(c), code);
}

void TestServiceManager::lifecycle()
{
    QCOMPARE(scm.createService(fakeService("life", "normal")), 0);
    QCOMPARE(scm.startService("life"), 0);
    ServiceStatus pending, running, stopping, stopped;
    QVERIFY(waitFor(scm, "life", ServiceState::StartPending, &pending));
    QVERIFY(pending.processId > 0 && alive(pending.processId));
    QVERIFY(waitFor(scm, "life", ServiceState::Running, &running));
    // The check point rises from each observed state to the next, through start, stop request and
    // end, so a client can tell progress from a service that hangs.
    QVERIFY(running.checkPoint > pending.checkPoint);
    QCOMPARE(running.processId, pending.processId);
    QCOMPARE(running.controlsAccepted, AcceptControl::Stop | AcceptControl::Shutdown);
    QCOMPARE(scm.startService("life"), 1056);

    // The answer already carries the new state; the stop itself goes on after the call has
    // returned.
    QCOMPARE(scm.controlService("life", ServiceControl::Stop, &stopping), 0);
    QCOMPARE(stopping.state, ServiceState::StopPending);
    QCOMPARE(stopping.waitHintMs, 5000u);
    QVERIFY(stopping.checkPoint > running.checkPoint);
    QVERIFY(waitFor(scm, "life", ServiceState::Stopped, &stopped));
    QVERIFY(stopped.checkPoint > stopping.checkPoint);
    QCOMPARE(stopped.processId, 0);
    QCOMPARE(stopped.win32ExitCode, 0u);
    QCOMPARE(scm.controlService("life", ServiceControl::Stop), 1062);
    // The status gives up the process id as soon as the service reports Stopped, but the process
    // may need a little longer to end, hence the wait.
    QTRY_VERIFY(!alive(running.processId));

    QCOMPARE(scm.startService("life"), 0); // a stopped service starts again
    QVERIFY(waitFor(scm, "life", ServiceState::Running, &running));
    QCOMPARE(scm.controlService("life", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "life", ServiceState::Stopped));
}

void TestServiceManager::startWhileStoppedProcessLingers()
{
    QCOMPARE(scm.createService(fakeService("linger", "linger")), 0);
    QCOMPARE(scm.startService("linger"), 0);
    ServiceStatus first, second;
    QVERIFY(waitFor(scm, "linger", ServiceState::Running, &first));
    QCOMPARE(scm.controlService("linger", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "linger", ServiceState::Stopped));
    QVERIFY(alive(first.processId));         // reported stopped, still cleaning up
    QCOMPARE(scm.startService("linger"), 0); // answered once the new process reached its dispatcher
    // A plain check without waiting: the answer to the start means that the old process is gone,
    // so two processes of one service do not overlap.
    QVERIFY(!alive(first.processId));
    QVERIFY(waitFor(scm, "linger", ServiceState::Running, &second));
    QVERIFY(second.processId != first.processId);
    QCOMPARE(scm.controlService("linger", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "linger", ServiceState::Stopped));
    QCOMPARE(scm.deleteService("linger"), 0);
}

// A start waiting for the old process to end, then a delete: the start fails
// and the record goes once that process has ended.
void TestServiceManager::deleteWhileStartWaitsForLingerer()
{
    QCOMPARE(scm.createService(fakeService("linger-del", "linger")), 0);
    QCOMPARE(scm.startService("linger-del"), 0);
    QVERIFY(waitFor(scm, "linger-del", ServiceState::Running));
    QCOMPARE(scm.controlService("linger-del", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "linger-del", ServiceState::Stopped));
    // A plain int shared with the thread. It is read here only after wait() has returned, which
    // puts the thread's last write before the read.
    int startCode = -1;
    std::atomic<bool> starting = false;
    // startService() blocks until the old process has ended, so it runs in its own thread with its
    // own connection, and scm stays free for the delete.
    QThread* starter = QThread::create([&startCode, &starting] {
        ServiceManager other;
        startCode = other.open(ServiceManager::AllAccess);
        starting = true;
        if (startCode == 0) startCode = other.startService("linger-del");
    });
    starter->start();
    // The start goes out now and waits for the lingering process; the delete
    // comes while it waits (either order of the two gives 1072 while the old
    // process lingers).
    QTRY_VERIFY(starting);
    QCOMPARE(scm.deleteService("linger-del"), 0);
    QVERIFY(starter->wait(5000));
    delete starter;
    QCOMPARE(startCode, 1072);
    // The delete was accepted while the old process still lingered; the record disappears when
    // that process ends, hence the repeated query.
    QTRY_COMPARE(scm.openService("linger-del", ServiceRight::QueryStatus), 1060);
    QVERIFY(!QFile::exists(qEnvironmentVariable("ORVO_PROGRAMDATA") + "/services/linger-del.json"));
}

void TestServiceManager::startErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("startType");
    QTest::addColumn<int>("code");
    const QString exitEarly = QStringLiteral("\"%1\" early exit-early").arg(kFake);
    // An empty name tells startErrors() to create no service and to start "unknown" instead.
    QTest::newRow("unknown service") << ""
                                     << "" << 0 << 1060;
    // The program is the one from the last row, which gives 1067 when it really runs. The
    // different code shows that the start type is checked before anything is launched.
    QTest::newRow("disabled") << "disabled" << exitEarly << int(StartType::Disabled) << 1058;
    QTest::newRow("program missing") << "missing"
                                     << "\"/nonexistent/prog\" --service" << 3 << 2;
    // Gives the same code as a program that does not exist; a relative path is not looked up
    // anywhere.
    QTest::newRow("relative program") << "relative"
                                      << "fake-service x normal" << 3 << 2;
    const QString plain = dir.filePath("plain-file");
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Without any execute bit the file cannot be run even by root, so this row works although the
    // test is privileged.
    QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTest::newRow("not executable") << "noexec"
                                    << "\"" + plain + "\"" << 3 << 5;
    QTest::newRow("ends before its dispatcher") << "early" << exitEarly << 3 << 1067;
}

void TestServiceManager::startErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, commandLine);
    QFETCH(int, startType);
    QFETCH(int, code);
    if (!name.isEmpty()) {
        ServiceConfig c{name, name, ServiceType::OwnProcess, StartType(startType), commandLine, {}};
        QCOMPARE(scm.createService(c), 0);
    }
    QCOMPARE(scm.startService(name.isEmpty() ? "unknown" : name), code);
    ServiceStatus s;
    if (!name.isEmpty()) {
        // A failed start has to leave the service stopped, so that the delete below takes effect
        // at once.
        QVERIFY(waitFor(scm, name, ServiceState::Stopped, &s));
        QCOMPARE(scm.deleteService(name), 0);
    }
}

void TestServiceManager::controlErrors_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("code");
    QTest::newRow("start pending") << "slow-start" << 1061;
    QTest::newRow("stop not accepted") << "no-stop" << 1052;
    QTest::newRow("shutdown is the supervisor's") << "normal" << 87;
}

void TestServiceManager::controlErrors()
{
    QFETCH(QString, mode);
    QFETCH(int, code);
    const QString name = "ctl-" + mode;
    QCOMPARE(scm.createService(fakeService(name, mode)), 0);
    QCOMPARE(scm.startService(name), 0);
    // In the slow-start mode the control has to arrive while the start is still pending, so the
    // test does not wait for Running first.
    if (mode != "slow-start") QVERIFY(waitFor(scm, name, ServiceState::Running));
    // The expected code also picks the control: 87 belongs to the row that sends Shutdown, the
    // other rows send Stop.
    const auto control = code == 87 ? ServiceControl::Shutdown : ServiceControl::Stop;
    QCOMPARE(scm.controlService(name, control), code);
    ServiceStatus s;
    // A refused control must not disturb the service: it stays running or, in the slow-start mode,
    // still gets there.
    QVERIFY(waitFor(scm, name, ServiceState::Running, &s));
    // This mode refuses Stop, so the process has to be killed. No failure actions are set, so
    // nothing restarts it before the delete.
    if (mode == "no-stop") {
        ::kill(pid_t(s.processId), SIGKILL);
        QVERIFY(waitFor(scm, name, ServiceState::Stopped));
    } else {
        QCOMPARE(scm.controlService(name, ServiceControl::Stop), 0);
        QVERIFY(waitFor(scm, name, ServiceState::Stopped));
    }
    QCOMPARE(scm.deleteService(name), 0);
}

void TestServiceManager::crashRestartsAfterDelay()
{
    QCOMPARE(scm.createService(fakeService("crashy", "normal")), 0);
    // The inner list holds the restart delays in milliseconds, one for each crash in turn.
    QCOMPARE(scm.setFailureActions("crashy", {100, {300, 700}}), 0);
    QCOMPARE(scm.startService("crashy"), 0);
    ServiceStatus s;
    QVERIFY(waitFor(scm, "crashy", ServiceState::Running, &s));
    for (int delay : {300, 700, 700}) { // the last action repeats
        const qint64 before = s.processId;
        ::kill(pid_t(before), SIGKILL);
        QElapsedTimer t;
        t.start();
        ServiceStatus down;
        QVERIFY(waitFor(scm, "crashy", ServiceState::Stopped, &down));
        QCOMPARE(down.win32ExitCode, 1067u);
        QVERIFY(waitFor(scm, "crashy", ServiceState::StartPending, &s, 5000));
        // The clock starts just after the kill, so the supervisor may have begun its delay
        // slightly earlier. 50 ms are allowed for that: with a delay of 300, anything from 250 ms
        // passes.
        QVERIFY2(t.elapsed() >= delay - 50, qPrintable(QString::number(t.elapsed())));
        QVERIFY(s.processId != before);
        QVERIFY(waitFor(scm, "crashy", ServiceState::Running, &s));
    }
    QCOMPARE(scm.controlService("crashy", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "crashy", ServiceState::Stopped));
    // A clean stop is no failure: nothing restarts it, past the longest delay.
    QVERIFY(holdsFor(900, [&] { return statusOf(scm, "crashy").state == ServiceState::Stopped; }));
    QCOMPARE(scm.deleteService("crashy"), 0);
}

void TestServiceManager::crashWithoutActionsStaysStopped()
{
    QCOMPARE(scm.createService(fakeService("fragile", "normal")), 0);
    QCOMPARE(scm.startService("fragile"), 0);
    ServiceStatus s;
    QVERIFY(waitFor(scm, "fragile", ServiceState::Running, &s));
    ::kill(pid_t(s.processId), SIGKILL);
    QVERIFY(waitFor(scm, "fragile", ServiceState::Stopped));
    // A service created without failure actions is left alone after a crash.
    QVERIFY(holdsFor(500, [&] { return statusOf(scm, "fragile").state == ServiceState::Stopped; }));
    QCOMPARE(scm.deleteService("fragile"), 0);
}

// A crashed service deleted and made again before its restart delay ran out:
// the old restart must not touch the new service.
void TestServiceManager::recreatedServiceKeepsOldRestartAway()
{
    QCOMPARE(scm.createService(fakeService("reborn", "normal")), 0);
    QCOMPARE(scm.setFailureActions("reborn", {100, {800}}), 0);
    QCOMPARE(scm.startService("reborn"), 0);
    ServiceStatus s;
    QVERIFY(waitFor(scm, "reborn", ServiceState::Running, &s));
    ::kill(pid_t(s.processId), SIGKILL);
    QVERIFY(waitFor(scm, "reborn", ServiceState::Stopped));
    // The service is stopped, so it is deleted at once even though a restart is still pending; the
    // new one takes the same name while that 800 ms delay is running.
    QCOMPARE(scm.deleteService("reborn"), 0);
    QCOMPARE(scm.createService(fakeService("reborn", "normal")), 0);
    QCOMPARE(scm.startService("reborn"), 0);
    QVERIFY(waitFor(scm, "reborn", ServiceState::Running, &s));
    QVERIFY(holdsFor(1200, [&] { // past the old restart delay
        const ServiceStatus now = statusOf(scm, "reborn");
        // The process id is compared as well, because a service that was restarted would be
        // Running again and pass a check of the state alone.
        return now.state == ServiceState::Running && now.processId == s.processId;
    }));
    QCOMPARE(scm.controlService("reborn", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "reborn", ServiceState::Stopped));
    QCOMPARE(scm.deleteService("reborn"), 0);
}

void TestServiceManager::deleteWhileRunning()
{
    QCOMPARE(scm.createService(fakeService("doomed", "normal")), 0);
    QCOMPARE(scm.setFailureActions("doomed", {100, {100}}), 0);
    QCOMPARE(scm.startService("doomed"), 0);
    QVERIFY(waitFor(scm, "doomed", ServiceState::Running));
    // Deleting a running service succeeds but just marks it. Until it stops it can still be
    // opened, while a second delete and a new service of the same name both get 1072.
    QCOMPARE(scm.deleteService("doomed"), 0);
    QCOMPARE(scm.openService("doomed", ServiceRight::QueryStatus), 0); // until it stops
    QCOMPARE(scm.deleteService("doomed"), 1072);
    QCOMPARE(scm.createService(fakeService("doomed", "normal")), 1072);
    QCOMPARE(scm.controlService("doomed", ServiceControl::Stop), 0);
    QTRY_COMPARE(scm.openService("doomed", ServiceRight::QueryStatus), 1060);
    QVERIFY(!QFile::exists(qEnvironmentVariable("ORVO_PROGRAMDATA") + "/services/doomed.json"));
    // The name is free again once the marked record is gone.
    QCOMPARE(scm.createService(fakeService("doomed", "normal")), 0);
    QCOMPARE(scm.deleteService("doomed"), 0);
}

void TestServiceManager::accessByUser()
{
    QCOMPARE(scm.createService(fakeService("shared", "normal")), 0);
    QCOMPARE(asNobody("open-all", "shared"), 5);
    // Outside the login range and without a session, nobody is no interactive user.
    QCOMPARE(asNobody("status", "shared"), 5);
    ServiceAccessRule rule;
    QVERIFY(rule.parse("D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)"));
    QCOMPARE(scm.setAccessRule("shared", rule), 0);
    // The rule lets interactive users start the service, but nobody does not count as one yet, so
    // the rule alone is not enough.
    QCOMPARE(asNobody("start", "shared"), 5);

    // Signed in, as logind tells it: the rule's interactive users may look and start.
    QVERIFY(QDir().mkpath(dir.filePath("login-root/run/systemd/system")));
    QVERIFY(QDir().mkpath(dir.filePath("login-root/run/systemd/users")));
    // The file is named after the uid of nobody. From here on the same account counts as signed
    // in; no further account or right is changed.
    QFile record(dir.filePath("login-root/run/systemd/users/65534"));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write("UID=65534\nSTATE=active\n");
    record.close();
    QVERIFY(rule.parse(ServiceAccessRule::kDefaultSddl));
    // The default rule comes back first, so that the session and the rule are tested apart: the
    // session alone allows a look, and the start takes the wider rule below.
    QCOMPARE(scm.setAccessRule("shared", rule), 0);
    QCOMPARE(asNobody("status", "shared"), 0); // the default rule lets users look
    QCOMPARE(asNobody("start", "shared"), 5);
    QVERIFY(rule.parse("D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)"));
    QCOMPARE(scm.setAccessRule("shared", rule), 0);
    QCOMPARE(asNobody("start", "shared"), 0);
    QVERIFY(waitFor(scm, "shared", ServiceState::Running));
    // LCRP covers status and start but not stop, even for a user who is signed in.
    QCOMPARE(asNobody("control-stop", "shared"), 5);
    QCOMPARE(scm.controlService("shared", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "shared", ServiceState::Stopped));
    QCOMPARE(scm.deleteService("shared"), 0);
    // Removes the session record, so that the following tests see the machine without a signed-in
    // user again.
    QDir(dir.filePath("login-root/run")).removeRecursively();
}

void TestServiceManager::kernelDriver()
{
    const QString image = dir.filePath("orvo-split.sys");
    ServiceConfig c{"drv", "Driver", ServiceType::KernelDriver, StartType::Demand, image, {}};
    QCOMPARE(scm.createService(c), 0);
    // The image file does not exist yet, which gives the same code as a missing program in
    // startErrors().
    QCOMPARE(scm.startService("drv"), 2);
    QFile f(image);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(scm.startService("drv"), 0);
    ServiceStatus s;
    QCOMPARE(scm.queryStatus("drv", &s), 0);
    // A driver has no process to wait for: it is Running as soon as the start returns, and the
    // stop below answers Stopped directly instead of StopPending.
    QCOMPARE(s.state, ServiceState::Running);
    QCOMPARE(scm.startService("drv"), 1056);
    QCOMPARE(scm.controlService("drv", ServiceControl::Stop, &s), 0);
    QCOMPARE(s.state, ServiceState::Stopped);
    QCOMPARE(scm.deleteService("drv"), 0);
}

void TestServiceManager::dispatcherByHand()
{
    QProcess p;
    // The fake service is run without the supervisor, so its dispatcher has nobody to report to.
    // It prints the code and ends with 1.
    p.start(kFake, {"hand", "normal"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("1063"));
}

void TestServiceManager::recordsOutliveSupervisor()
{
    // Two services tell the start types apart: "boot" is Auto and is not started by hand, "later"
    // starts on demand and is running when the supervisor goes down.
    QCOMPARE(scm.createService(fakeService("boot", "normal", StartType::Auto)), 0);
    QCOMPARE(scm.createService(fakeService("later", "normal")), 0);
    QCOMPARE(scm.startService("later"), 0);
    ServiceStatus s;
    QVERIFY(waitFor(scm, "later", ServiceState::Running, &s));
    QCOMPARE(scm.shutdownSupervisor(), 0); // the machine goes down: services hear shutdown
    // No waiting here: the shutdown call returns after the services have ended.
    QVERIFY(!alive(s.processId));

    QCOMPARE(scm.open(ServiceManager::AllAccess), 0); // and comes up again
    QVERIFY(waitFor(scm, "boot", ServiceState::Running));
    QCOMPARE(scm.queryStatus("later", &s), 0);
    // Having run before the shutdown does not count; only the start type decides what comes up
    // again.
    QCOMPARE(s.state, ServiceState::Stopped);
    QCOMPARE(scm.controlService("boot", ServiceControl::Stop), 0);
    QVERIFY(waitFor(scm, "boot", ServiceState::Stopped));
    QCOMPARE(scm.deleteService("boot"), 0);
    QCOMPARE(scm.deleteService("later"), 0);
}

void TestServiceManager::terminationSignalShutsDown()
{
    QCOMPARE(scm.createService(fakeService("term", "normal")), 0);
    QCOMPARE(scm.startService("term"), 0);
    ServiceStatus s;
    QVERIFY(waitFor(scm, "term", ServiceState::Running, &s));
    QLocalSocket probe;
    probe.connectToServer(ServiceManager::socketPath());
    QVERIFY(probe.waitForConnected(2000));
    uint uid = 1;
    qint64 supervisor = 0;
    // Asks the socket for its peer, which gives the pid to signal and shows that the supervisor
    // runs as root. The probe stays connected on purpose of the check below: an open client does
    // not hold up the end.
    QVERIFY(LocalPipe::peerCredentials(probe.socketDescriptor(), &uid, &supervisor));
    QCOMPARE(uid, 0u);
    QCOMPARE(::kill(pid_t(supervisor), SIGTERM), 0);
    QTRY_VERIFY(!QFile::exists(ServiceManager::socketPath()));
    QVERIFY(!alive(s.processId)); // the service heard shutdown first

    // The tests that follow, and cleanupTestCase(), need a running supervisor behind scm.
    QCOMPARE(scm.open(ServiceManager::AllAccess), 0);
    QCOMPARE(scm.deleteService("term"), 0);
}

// With no service process and nobody connected the supervisor ends itself; the
// next root call starts it again, and that start is no boot.
void TestServiceManager::idleSupervisorEndsAndComesBack()
{
    QTemporaryDir own; // a supervisor of its own, with a short idle time
    const QByteArray data = qgetenv("ORVO_PROGRAMDATA"), pipes = qgetenv("ORVO_PIPE_DIR");
    OrvoTest::isolateFolders(own);
    qputenv("ORVO_SCM_IDLE_MS", "300");
    // A failed check returns from the function early, so the variables are put back by a guard;
    // otherwise later calls through scm would look in the wrong folders.
    const auto restore = qScopeGuard([&] {
        qputenv("ORVO_PROGRAMDATA", data);
        qputenv("ORVO_PIPE_DIR", pipes);
        qunsetenv("ORVO_SCM_IDLE_MS");
    });
    ServiceStatus s;
    {
        // Lives in a block of its own, so that its connection closes at the end and the running
        // service is the one thing left that keeps the supervisor up.
        ServiceManager first;
        QCOMPARE(first.open(ServiceManager::AllAccess), 0);
        QCOMPARE(first.createService(fakeService("idle-auto", "normal", StartType::Auto)), 0);
        QCOMPARE(first.createService(fakeService("idle-run", "normal")), 0);
        QCOMPARE(first.startService("idle-run"), 0);
        QVERIFY(waitFor(first, "idle-run", ServiceState::Running, &s));
    }
    const qint64 supervisor = supervisorPid();
    QVERIFY(alive(supervisor));
    // The idle time is 300 ms, so watching for 1000 ms covers it more than three times.
    QVERIFY(holdsFor(1000, [&] { return alive(supervisor); })); // past the idle time: a service runs
    // Held by pointer so that the test can choose the moment when this last client disconnects.
    auto stopper = std::make_unique<ServiceManager>();
    QCOMPARE(stopper->open(ServiceManager::AllAccess), 0);
    QCOMPARE(stopper->controlService("idle-run", ServiceControl::Stop), 0);
    QVERIFY(waitFor(*stopper, "idle-run", ServiceState::Stopped));
    // The process has to be gone too, so that in the next check the connected client is the sole
    // reason to stay.
    QTRY_VERIFY(!alive(s.processId));
    QVERIFY(holdsFor(1000, [&] { return alive(supervisor); })); // again: a client is connected
    stopper.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!alive(supervisor), 10000);
    QVERIFY(!QFile::exists(ServiceManager::socketPath()));

    ServiceManager again;
    QCOMPARE(again.open(ServiceManager::AllAccess), 0);
    // A different process id shows that open() started a new supervisor instead of reaching the
    // old one.
    QVERIFY(supervisorPid() != supervisor);
    QCOMPARE(again.queryStatus("idle-auto", &s), 0); // the records are kept; Auto is not started
    QCOMPARE(s.state, ServiceState::Stopped);
    QCOMPARE(again.deleteService("idle-auto"), 0);
    QCOMPARE(again.deleteService("idle-run"), 0);
    // cleanupTestCase() ends just the supervisor behind scm, so this one has to be ended here,
    // before its folders are removed.
    QCOMPARE(again.shutdownSupervisor(), 0);
}

QTEST_GUILESS_MAIN(TestServiceManager)
#include "test-service-manager.moc"
