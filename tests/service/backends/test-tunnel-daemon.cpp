// orvo-service as the tunnel daemon under the service supervisor: its init
// failures, its events on the tunnel pipe with the adapter test backend, and
// its stop. Privileged: needs root for services, a private network namespace
// and a TUN device; private folders and supervisor; skips otherwise.
#include "common/frame-reader.h"
#include "common/sealed-blob.h"
#include "platform/local-pipe.h"
#include "platform/models/service-manager.h"
#include "service/backends/tunnel-config-file.h"
#include "service/backends/tunnel-event-server.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

using namespace OrvoPlatform;

namespace {

// Every test installs its service under this one name, so a service left behind by one test would
// make createService fail in the next.
const QString kName = QStringLiteral("ORVOWGTunnel$ORVO");

OrvoProto::InterfaceConfig wintunProfile()
{
    OrvoProto::InterfaceConfig c;
    c.privateKey = QStringLiteral("private-key");
    c.serverPublicKey = QStringLiteral("test-key");
    c.serverPort = 51820;
    c.deviceIpv4Address = QStringLiteral("198.51.100.2/24");
    c.serverIpv4AddrIn = QStringLiteral("192.0.2.2");
    return c;
}

// The configuration as the main service writes it, with another backend.
QByteArray sealedConfig(const OrvoProto::InterfaceConfig& profile, const QString& backend)
{
    // A null backend removes the key, which the "no backend" row needs; any other string, even an
    // empty one, replaces the value. For example, "AWG" is sealed as it stands, so it is the
    // daemon that has to reject it.
    QJsonObject o = OrvoService::TunnelConfigFile::build(profile);
    if (backend.isNull())
        o.remove("backend");
    else
        o.insert("backend", backend);
    QByteArray sealed;
    OrvoProto::sealConfig(QJsonDocument(o).toJson(), &sealed);
    return sealed;
}

} // namespace

// Each test installs the daemon with startDaemon, follows it with waitState and judges it by its
// exit code, its pipe and its log; cleanup then stops and deletes the service. The supervisor, the
// network namespace and the log file are shared by the whole run, so log checks look only at the
// lines added since the test began.
class TestTunnelDaemon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void initFailures_data();
    void initFailures();
    void startedByHand();
    void publishesEventsAndStops();
    void failureDuringActivationStillRuns();

private:
    void startDaemon(const QByteArray& config);
    // With `out`, the last status seen is handed back even when the wait times out.
    bool waitState(ServiceState state, ServiceStatus* out = nullptr, int ms = 8000);
    QStringList logLines() const;

    // Declared before scm, so it is destroyed after it and the private folders outlast the service
    // manager object.
    QTemporaryDir dir;
    ServiceManager scm;
    QString configPath;
};

void TestTunnelDaemon::initTestCase()
{
    // A skip here skips every test function, but cleanupTestCase still runs.
    if (::geteuid() != 0) QSKIP("only root runs services and adapters");
    OrvoTest::isolateFolders(dir);
    QString why;
    // The supervisor, started below, and its daemons share this namespace.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    // Must be in the environment before open(), as the supervisor is started from there.
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    QCOMPARE(scm.open(ServiceManager::AllAccess), 0);
    // Resolved only after isolateFolders, so that the path is worked out with the private folders
    // in place.
    configPath = OrvoService::TunnelConfigFile::path();
}

void TestTunnelDaemon::cleanupTestCase()
{
    // Without root, initTestCase left before it opened scm, so there is no supervisor to shut
    // down.
    if (::geteuid() == 0) QCOMPARE(scm.shutdownSupervisor(), 0);
}

void TestTunnelDaemon::cleanup()
{
    // Runs after each data row too. 1060 is the answer for a name that is not installed, as after
    // startedByHand, and then nothing is left to stop or wait for.
    if (scm.openService(kName, ServiceRight::QueryStatus) == 1060) return;
    // The result is ignored because the init failure rows arrive here with the service already
    // stopped.
    scm.controlService(kName, ServiceControl::Stop);
    waitState(ServiceState::Stopped);
    scm.deleteService(kName);
    // Deletion may take effect late. Without this wait the next startDaemon could find the name
    // still taken.
    QTest::qWaitFor([&] { return scm.openService(kName, ServiceRight::QueryStatus) == 1060; }, 3000);
    QFile::remove(configPath);
}

void TestTunnelDaemon::startDaemon(const QByteArray& config)
{
    // Null means that no file is written, while an empty but non-null array would create an empty
    // file. The checks in this helper return only from the helper, so after a failed start the
    // caller goes on and fails at its own waitState.
    if (!config.isNull()) {
        QFile f(configPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(config);
    }
    ServiceConfig c;
    c.name = kName;
    // Both paths are quoted so that a space in either does not split the command line.
    c.commandLine =
        QStringLiteral("\"%1\" tunneldaemon \"%2\"").arg(OrvoTest::programPath("orvo-service"), configPath);
    QCOMPARE(scm.createService(c), 0);
    QCOMPARE(scm.startService(kName), 0);
}

bool TestTunnelDaemon::waitState(ServiceState state, ServiceStatus* out, int ms)
{
    ServiceStatus s;
    const bool reached = QTest::qWaitFor(
        [&] {
            // Stopped counts only once the process id is 0 as well. The state alone could be
            // reported while the process is still ending, and the callers go on to inspect its log
            // and socket.
            return scm.queryStatus(kName, &s) == 0 && s.state == state &&
                   (state != ServiceState::Stopped || s.processId == 0);
        },
        ms);
    if (out) *out = s;
    return reached;
}

QStringList TestTunnelDaemon::logLines() const
{
    // A log that does not exist yet reads as no lines, so the first test starts from a count of 0.
    // Splitting on the full "\r\n" keeps a lone "\n" inside its line, where the checks would
    // notice it.
    QFile log(qEnvironmentVariable("ORVO_PROGRAMDATA") + QStringLiteral("/tunnel-daemon.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void TestTunnelDaemon::initFailures_data()
{
    QTest::addColumn<QByteArray>("config"); // null: no file
    QTest::addColumn<bool>("holdPipe");     // another server already answers on the tunnel pipe
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("steps"); // logged before the failure
    // Only the private key is emptied. The row expects the same message as a missing file, and in
    // both cases the "configuration read" step is never logged.
    OrvoProto::InterfaceConfig invalid = wintunProfile();
    invalid.privateKey.clear();
    const QStringList pending{"start pending"};
    // The steps expected when the pipe is taken: the daemon gets as far as building its backend
    // and fails only when it claims the pipe.
    const QStringList built{"start pending", "configuration read (backend \u00abwintun\u00bb)",
                            "backend built"};
    QTest::newRow("missing file") << QByteArray() << false << "bad config" << pending;
    QTest::newRow("profile fails validation")
        << sealedConfig(invalid, "wintun") << false << "bad config" << pending;
    QTest::newRow("no backend") << sealedConfig(wintunProfile(), QString()) << false
                                << "no backend in the config" << pending;
    // The name is logged and quoted back unchanged. The configuration counts as read here, so this
    // row has one step more than the rows above.
    QTest::newRow("backend in capitals")
        << sealedConfig(wintunProfile(), "AWG") << false << "unknown backend \u00abAWG\u00bb"
        << QStringList{"start pending", "configuration read (backend \u00abAWG\u00bb)"};
    // Outside text never starts a line of its own.
    QTest::newRow("backend with a line break")
        << sealedConfig(wintunProfile(), "x\r\n2026-01-01T00:00:00 forged") << false
        << "unknown backend \u00abx??2026-01-01T00:00:00 forged\u00bb"
        << QStringList{"start pending",
                       "configuration read (backend \u00abx??2026-01-01T00:00:00 forged\u00bb)"};
    QTest::newRow("pipe held by another server")
        << sealedConfig(wintunProfile(), "wintun") << true << "events: stale tunnel pipe exists" << built;
}

void TestTunnelDaemon::initFailures()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, holdPipe);
    QFETCH(QString, message);
    QFETCH(QStringList, steps);
    // Lives until the end of the test, so the pipe stays held during the daemon's whole run.
    QLocalServer holder;
    if (holdPipe)
        QVERIFY(
            LocalPipe::listen(holder, OrvoService::TunnelEventServer::kPipeName, LocalPipe::Access::RootOnly)
                .ok());
    const QStringList before = logLines();
    startDaemon(config);
    ServiceStatus s;
    QVERIFY(waitState(ServiceState::Stopped, &s));
    // Every row ends with the same exit code; only the log line tells the causes apart.
    QCOMPARE(s.win32ExitCode, 87u);
    // With 3 lines before and 2 written by this row, mid(3) leaves just those 2.
    const QStringList added = logLines().mid(before.size());
    // The steps that completed, each on its line, then the failure.
    QCOMPARE(added.size(), steps.size() + 1);
    // The size check above keeps at(i) and last() within range.
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(added.at(i).endsWith(QStringLiteral(" tunneldaemon: ") + steps.at(i)),
                 qPrintable(added.at(i)));
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d tunneldaemon init failed: ") +
                 QRegularExpression::escape(message) + "$")
                 .match(added.last())
                 .hasMatch(),
             qPrintable(added.last()));
    // A failed daemon leaves no socket behind, except where `holder` still owns it.
    QVERIFY(!QFile::exists(LocalPipe::socketPath(OrvoService::TunnelEventServer::kPipeName)) || holdPipe);
}

void TestTunnelDaemon::startedByHand()
{
    // Started outside the supervisor, the program has to report the dispatcher error and exit by
    // itself instead of hanging.
    QProcess p;
    p.start(OrvoTest::programPath("orvo-service"), {"tunneldaemon", configPath});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(
        p.readAllStandardError().contains("tunneldaemon: StartServiceCtrlDispatcher failed (error 1063)"));
}

void TestTunnelDaemon::publishesEventsAndStops()
{
    // Earlier tests wrote to the same log, so their lines are counted first and skipped below.
    const int linesBefore = logLines().size();
    startDaemon(sealedConfig(wintunProfile(), "wintun"));
    QVERIFY(waitState(ServiceState::Running));
    QLocalSocket client;
    QVERIFY(QTest::qWaitFor(
        [&] {
            client.connectToServer(LocalPipe::socketPath(OrvoService::TunnelEventServer::kPipeName));
            return client.waitForConnected(200);
        },
        8000));
    // Starts at a value other than the expected one, so the 0 checked below must have been written
    // by the call.
    uint uid = 99;
    QVERIFY(LocalPipe::isTrustedServer(client.socketDescriptor(), &uid));
    QCOMPARE(uid, 0u);
    OrvoProto::FrameReader reader;
    QList<QJsonObject> frames;
    QVERIFY(QTest::qWaitFor(
        [&] {
            client.waitForReadyRead(50);
            for (const QByteArray& f : reader.feed(client.readAll()))
                frames << QJsonDocument::fromJson(f).object();
            return frames.size() >= 2;
        },
        3000));
    // An exact match, so it also rules out a "permits" key, which the connected event carries only
    // when the backend has permits to report.
    QCOMPARE(frames.at(0), (QJsonObject{{"type", "connected"}, {"pubkey", "test-key"}}));
    QCOMPARE(frames.at(1).value("type").toString(), QStringLiteral("stats"));
    QCOMPARE(frames.at(1).value("connected"), QJsonValue(true));
    QVERIFY(OrvoTest::NetLab::ping("198.51.100.1"));

    ServiceStatus s;
    QCOMPARE(scm.queryStatus(kName, &s), 0);
    QCOMPARE(s.state, ServiceState::Running);
    QCOMPARE(s.waitHintMs, 0u);
    // Kept to measure the progress made while stopping. If it is 4 here, the final value must be
    // at least 6, so one single step during the stop is not enough.
    const quint32 runningCheckPoint = s.checkPoint;
    QCOMPARE(scm.controlService(kName, ServiceControl::Stop, &s), 0);
    QCOMPARE(s.state, ServiceState::StopPending);
    QCOMPARE(s.waitHintMs, 5000u);
    QVERIFY(waitState(ServiceState::Stopped, &s));
    QCOMPARE(s.win32ExitCode, 0u);
    QVERIFY(s.checkPoint > runningCheckPoint + 1);
    // The same address answered while the daemon ran, so silence now shows that the tunnel went
    // down with it.
    QVERIFY(!OrvoTest::NetLab::ping("198.51.100.1"));
    // The state is tested first because waitForDisconnected returns false on a socket that is
    // already closed.
    QVERIFY(QTest::qWaitFor(
        [&] { return client.state() != QLocalSocket::ConnectedState || client.waitForDisconnected(50); },
        2000));
    QStringList steps;
    const QString mark = QStringLiteral(" tunneldaemon: ");
    for (const QString& line : logLines().mid(linesBefore)) {
        // Lines without the mark are left out, and section(mark, 1) keeps everything after the
        // first mark.
        if (line.contains(mark)) steps << line.section(mark, 1);
    }
    // The order matters as much as the content: the pipe is published before the backend is
    // activated, so events from the activation already have a publisher, and "running" follows the
    // activation.
    QCOMPARE(steps,
             (QStringList{"start pending", "configuration read (backend \u00abwintun\u00bb)", "backend built",
                          "event pipe published", "backend activated", "running", "backend deactivated"}));
}

void TestTunnelDaemon::failureDuringActivationStillRuns()
{
    OrvoProto::InterfaceConfig v6only = wintunProfile();
    // With only an IPv6 address the test backend reports a failure during activation, yet the
    // service is still expected to reach Running.
    v6only.deviceIpv4Address.clear();
    v6only.deviceIpv6Address = QStringLiteral("2001:db8:1::2/64");
    startDaemon(sealedConfig(v6only, "wintun"));
    QVERIFY(waitState(ServiceState::Running));
    QLocalSocket client;
    QVERIFY(QTest::qWaitFor(
        [&] {
            client.connectToServer(LocalPipe::socketPath(OrvoService::TunnelEventServer::kPipeName));
            return client.waitForConnected(200);
        },
        8000));
    OrvoProto::FrameReader reader;
    QList<QByteArray> frames;
    QVERIFY(QTest::qWaitFor(
        [&] {
            client.waitForReadyRead(50);
            frames << reader.feed(client.readAll());
            return !frames.isEmpty();
        },
        3000));
    // The failure happened before this client connected, so the daemon must have kept it for the
    // first reader. Being the first frame, it also shows that no connected event went ahead of it.
    QCOMPARE(QJsonDocument::fromJson(frames.first()).object(),
             (QJsonObject{{"type", "backendFailure"}, {"errorCode", 2}}));
    ServiceStatus s;
    // Asked again after the failure was delivered: reporting it must not end the daemon.
    QCOMPARE(scm.queryStatus(kName, &s), 0);
    QCOMPARE(s.state, ServiceState::Running);
}

QTEST_GUILESS_MAIN(TestTunnelDaemon)
#include "test-tunnel-daemon.moc"
