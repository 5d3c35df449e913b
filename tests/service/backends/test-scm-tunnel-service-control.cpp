// The tunnel daemon service through the service supervisor. The supervisor
// starts the registered program, the running one, so this test program also
// plays the daemon: "tunneldaemon <path>" with a mode word in the file.
// Privileged: only root creates services; private folders and supervisor.
#include "platform/models/service-dispatcher.h"
#include "platform/models/service-manager.h"
#include "platform/process.h"
#include "service/backends/scm-tunnel-service-control.h"
#include "tests/support/test-environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace OrvoPlatform;

namespace {

const QString kName = TunnelServiceControl::kServiceName;

// --- the stand-in daemon ---
// Modes: "normal"; "ignore-stop" (takes the stop control and does nothing);
// "slow-start" (1.5 s start pending, then running and stoppable); "exit-early".
std::mutex daemonLock;
std::condition_variable daemonWake;
bool daemonStop = false;
quint32 daemonCheckPoint = 0;
QByteArray daemonMode;

void daemonReport(ServiceState state, quint32 waitHint = 0)
{
    ServiceDispatcher::reportStatus(
        {state, AcceptControl::Stop | AcceptControl::Shutdown, 0, ++daemonCheckPoint, waitHint, 0});
}

void daemonMain()
{
    ServiceDispatcher::registerControlHandler(kName, [](ServiceControl) {
        if (daemonMode == "ignore-stop") return;
        std::lock_guard<std::mutex> g(daemonLock);
        daemonReport(ServiceState::StopPending, 5000);
        daemonStop = true;
        daemonWake.notify_all();
    });
    daemonReport(ServiceState::StartPending, 8000);
    if (daemonMode == "slow-start") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    daemonReport(ServiceState::Running);
    std::unique_lock<std::mutex> g(daemonLock);
    daemonWake.wait(g, [] { return daemonStop; });
    daemonReport(ServiceState::Stopped, 3000);
}

int runFakeDaemon(const char* path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::ReadOnly)) daemonMode = f.readAll().trimmed();
    if (daemonMode == "exit-early") return 3;
    return ServiceDispatcher::run(kName, daemonMain) == 0 ? 0 : 1;
}

// --- helpers of the test ---

// Every daemon process a test saw, so cleanup can wait until the supervisor
// has collected it: a late exit must not reach the next test's daemon.
QList<qint64> seenPids;

qint64 daemonPid(ServiceManager& scm)
{
    ServiceStatus s;
    const qint64 pid = scm.queryStatus(kName, &s) == 0 ? s.processId : 0;
    if (pid) seenPids << pid;
    return pid;
}

bool waitRunning(ServiceManager& scm)
{
    const bool running = QTest::qWaitFor(
        [&] {
            ServiceStatus s;
            return scm.queryStatus(kName, &s) == 0 && s.state == ServiceState::Running;
        },
        5000);
    daemonPid(scm);
    return running;
}

QString program()
{
    QString path;
    (void)executablePath(&path);
    return path;
}

} // namespace

class TestScmTunnelServiceControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void firstStartCreatesThenDeletes();
    void runningDaemonReplaced_data();
    void runningDaemonReplaced();
    void reopenedEntryGetsCurrentCommandLine();
    void disabledEntryRecreated();
    void failedStartLeavesNoEntry();
    void stubbornDaemonKilledOnDeactivate();
    void stopWaitsOutAnActivation();
    void goneEntryWritesNoStopLine();

private:
    void setMode(const QByteArray& mode);
    bool logged(const QString& text) const { return lines.join('\n').contains(text); }

    QTemporaryDir dir;
    ServiceManager scm;
    QString configPath;
    QStringList lines;
    std::unique_ptr<ScmTunnelServiceControl> control;
};

void TestScmTunnelServiceControl::initTestCase()
{
    if (::geteuid() != 0) QSKIP("only root creates services");
    OrvoTest::isolateFolders(dir);
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    QCOMPARE(scm.open(ServiceManager::AllAccess), 0);
    configPath = dir.filePath("tunnel-config.json");
}

void TestScmTunnelServiceControl::init()
{
    lines.clear();
    control = std::make_unique<ScmTunnelServiceControl>();
    control->pollMs = 25;
    control->log = [this](const QString& line) { lines << line; };
    setMode("normal");
}

void TestScmTunnelServiceControl::cleanup()
{
    if (!control) return;
    setMode("normal");
    control->stopAndDelete();
    QTest::qWaitFor([&] { return scm.openService(kName, ServiceRight::QueryStatus) == 1060; }, 3000);
    for (qint64 pid : std::exchange(seenPids, {}))
        QTest::qWaitFor([pid] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 3000);
}

void TestScmTunnelServiceControl::cleanupTestCase()
{
    if (::geteuid() == 0) QCOMPARE(scm.shutdownSupervisor(), 0);
}

void TestScmTunnelServiceControl::setMode(const QByteArray& mode)
{
    QFile f(configPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(mode);
}

void TestScmTunnelServiceControl::firstStartCreatesThenDeletes()
{
    QVERIFY(control->installAndStart(configPath, nullptr, false));
    QCOMPARE(lines, (QStringList{"tunnel service created", "tunnel service started"}));
    ServiceConfig config;
    QCOMPARE(scm.queryConfig(kName, &config), 0);
    QCOMPARE(config.displayName, QStringLiteral("ORVO VPN (tunnel)"));
    QCOMPARE(config.type, ServiceType::OwnProcess);
    QCOMPARE(config.startType, StartType::Demand);
    QCOMPARE(config.commandLine, QStringLiteral("\"%1\" tunneldaemon \"%2\"").arg(program(), configPath));
    QCOMPARE(config.dependencies, (QStringList{"Nsi", "TcpIp"}));
    QFile record(qEnvironmentVariable("ORVO_PROGRAMDATA") + "/services/" + kName + ".json");
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(record.readAll()).object().value("failureActions").toObject(),
             QJsonObject({{"resetSeconds", 100}, {"delays", QJsonArray{2000, 2000, 2000}}}));
    QVERIFY(waitRunning(scm));
    QCOMPARE(control->queryState(), TunnelServiceControl::State::Other);

    lines.clear();
    control->stopAndDelete();
    QCOMPARE(lines.size(), 1);
    QVERIFY(QRegularExpression("^tunnel service stopped and deleted \\(stop wait \\d+ ms\\)$")
                .match(lines.first())
                .hasMatch());
    QVERIFY(
        QTest::qWaitFor([&] { return control->queryState() == TunnelServiceControl::State::Missing; }, 3000));
}

void TestScmTunnelServiceControl::runningDaemonReplaced_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("killed");
    QTest::newRow("stops when told") << QByteArray("normal") << false;
    QTest::newRow("ignores the stop") << QByteArray("ignore-stop") << true;
}

void TestScmTunnelServiceControl::runningDaemonReplaced()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, killed);
    setMode(mode);
    QVERIFY(control->installAndStart(configPath, nullptr, false));
    QVERIFY(waitRunning(scm));
    const qint64 first = daemonPid(scm);
    setMode("normal"); // the fresh configuration
    lines.clear();
    QVERIFY(control->installAndStart(configPath, nullptr, false));
    QCOMPARE(lines.first(), QStringLiteral("tunnel service reopened"));
    QCOMPARE(logged(QStringLiteral("zombie tier-2 reaped (pid %1)").arg(first)), killed);
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{"tunnel service restarted (fresh config)", "tunnel service started"}));
    QVERIFY(waitRunning(scm));
    QVERIFY(daemonPid(scm) != first);
}

void TestScmTunnelServiceControl::reopenedEntryGetsCurrentCommandLine()
{
    ServiceConfig stale;
    stale.name = kName;
    stale.displayName = QStringLiteral("ORVO VPN (tunnel)");
    stale.commandLine = QStringLiteral("\"/opt/old/orvo-service\" tunneldaemon \"/tmp/elsewhere.json\"");
    QCOMPARE(scm.createService(stale), 0);
    QVERIFY(control->installAndStart(configPath, nullptr, false));
    QCOMPARE(lines, (QStringList{"tunnel service reopened", "tunnel service command line updated",
                                 "tunnel service started"}));
    ServiceConfig config;
    QCOMPARE(scm.queryConfig(kName, &config), 0);
    QCOMPARE(config.commandLine, QStringLiteral("\"%1\" tunneldaemon \"%2\"").arg(program(), configPath));
    QVERIFY(waitRunning(scm));
}

void TestScmTunnelServiceControl::disabledEntryRecreated()
{
    ServiceConfig disabled;
    disabled.name = kName;
    disabled.startType = StartType::Disabled;
    disabled.commandLine = QStringLiteral("\"%1\" tunneldaemon \"%2\"").arg(program(), configPath);
    QCOMPARE(scm.createService(disabled), 0);
    QVERIFY(control->installAndStart(configPath, nullptr, false));
    QCOMPARE(lines, (QStringList{"tunnel service reopened",
                                 "tunnel service entry is marked/disabled (error 1058) \u2014 recovering",
                                 "tunnel service created", "tunnel service started"}));
    ServiceConfig config;
    QCOMPARE(scm.queryConfig(kName, &config), 0);
    QCOMPARE(config.startType, StartType::Demand);
}

void TestScmTunnelServiceControl::failedStartLeavesNoEntry()
{
    setMode("exit-early");
    QVERIFY(!control->installAndStart(configPath, nullptr, false));
    QVERIFY2(lines.last().startsWith(QLatin1String("StartService failed (error ")),
             qPrintable(lines.join('|')));
    QVERIFY(QTest::qWaitFor([&] { return scm.openService(kName, ServiceRight::QueryStatus) == 1060; }, 3000));
}

void TestScmTunnelServiceControl::stubbornDaemonKilledOnDeactivate()
{
    setMode("ignore-stop");
    QVERIFY(control->installAndStart(configPath, nullptr, false));
    QVERIFY(waitRunning(scm));
    const qint64 pid = daemonPid(scm);
    lines.clear();
    control->stopAndDelete();
    QVERIFY2(!lines.isEmpty(), "no line");
    QCOMPARE(lines.first(), QStringLiteral("tier-2 zombie reaped on deactivate (pid %1)").arg(pid));
    QVERIFY(lines.last().startsWith(QLatin1String("tunnel service stopped and deleted (stop wait ")));
    QVERIFY(QTest::qWaitFor([&] { return scm.openService(kName, ServiceRight::QueryStatus) == 1060; }, 3000));
}

void TestScmTunnelServiceControl::stopWaitsOutAnActivation()
{
    // The stop comes while the daemon still reports start pending: it is sent
    // again once the daemon runs, so the daemon tears down itself, unkilled.
    setMode("slow-start");
    // A stop budget well above the daemon's 1.5 s start: 60 polls of 100 ms.
    control->pollMs = 100;
    QVERIFY(control->installAndStart(configPath, nullptr, false));
    lines.clear();
    control->stopAndDelete();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QLatin1String("tunnel service stopped and deleted")));
    QVERIFY(QTest::qWaitFor([&] { return scm.openService(kName, ServiceRight::QueryStatus) == 1060; }, 3000));
}

void TestScmTunnelServiceControl::goneEntryWritesNoStopLine()
{
    control->stopAndDelete();
    QVERIFY(lines.isEmpty());
    QCOMPARE(control->queryState(), TunnelServiceControl::State::Missing);
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "tunneldaemon") == 0) return runFakeDaemon(argv[2]);
    QCoreApplication app(argc, argv);
    TestScmTunnelServiceControl test;
    return QTest::qExec(&test, argc, argv);
}

#include "test-scm-tunnel-service-control.moc"
