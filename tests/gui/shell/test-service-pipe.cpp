// The pipe client against the real orvo-service in console mode: a session
// with the stub backend, a killed service and the reconnect cycle, and the
// portable start of the service when none runs.
#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/shell/system-service-control.h"
#include "platform/local-pipe.h"
#include "tests/gui/base/fake-service-control.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kConnected = QStringLiteral("service pipe connected");
const QString kUnreachable = QStringLiteral("service unreachable — will retry");

const QJsonObject kProfile{{"privateKey", "k"},
                           {"serverPublicKey", "pk"},
                           {"serverPort", 51820},
                           {"deviceIpv4Address", "10.0.0.2/32"},
                           {"serverIpv4AddrIn", "203.0.113.9"}};

bool startStub(QProcess& service)
{
    service.start(OrvoTest::programPath("orvo-service"), {"--console", "--backend=stub"});
    QByteArray out;
    return service.waitForStarted(5000) &&
           QTest::qWaitFor([&] { return (out += service.readAllStandardOutput()).contains("listening"); },
                           10000);
}

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5000);
}

// The process serving the pipe now; 0 when nobody does.
qint64 servingProcess()
{
    QLocalSocket probe;
    probe.connectToServer(OrvoPlatform::LocalPipe::socketPath("orvo"));
    uint uid = 0;
    qint64 pid = 0;
    if (!probe.waitForConnected(2000) ||
        !OrvoPlatform::LocalPipe::peerCredentials(probe.socketDescriptor(), &uid, &pid))
        return 0;
    return pid;
}

// The machine's own starts, with the service program taken from the build.
class BuildServiceControl : public SystemServiceControl
{
public:
    QString applicationDir() const override { return QStringLiteral(ORVO_BIN_DIR); }
};

struct Client
{
    explicit Client(ServiceControl* control)
    {
        state.seedAttempts(6);
        ipc.setAttemptSource(&state);
        ipc.setServiceControl(control);
        QObject::connect(&ipc, &IpcClient::tunnelUp, [this](const QString& info, int a) {
            events << QStringLiteral("up %1 %2").arg(info).arg(a);
        });
        QObject::connect(&ipc, &IpcClient::tunnelDown,
                         [this](int a) { events << QStringLiteral("down %1").arg(a); });
        QObject::connect(&ipc, &IpcClient::tunnelFailed, [this](const QString& reason, int a) {
            events << QStringLiteral("failed %1 %2").arg(reason).arg(a);
        });
        QObject::connect(&ipc, &IpcClient::statusUpdated,
                         [this](const QJsonObject& status) { statuses << status; });
        QObject::connect(&ipc, &IpcClient::logLine, [this](const QString& line) { logs << line; });
    }
    InterfaceState state;
    IpcClient ipc;
    QStringList events;
    QStringList logs;
    QList<QJsonObject> statuses;
};

} // namespace

class TestServicePipe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sessionWithTheStubService();
    void killedServiceIsReconnected();
    void noServiceStartsThePortableCopy();

private:
    QTemporaryDir root;
};

void TestServicePipe::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateFolders(root);
    OrvoTest::isolateUserFolders(root);
}

// Status on connect, activate and deactivate reach the backend and come back
// as events (the stub numbers its events 0), an activate while active fails
// with code 1, and quit ends the service: its goodbye carries no attempt, then
// the pipe is gone.
void TestServicePipe::sessionWithTheStubService()
{
    QProcess service;
    QVERIFY(startStub(service));
    const auto stop = qScopeGuard([&service] { stopProcess(service); });
    FakeServiceControl control;
    Client client(&control);
    client.ipc.connectToService();
    QTRY_COMPARE(client.logs, QStringList{kConnected});
    QTRY_COMPARE(client.statuses.size(), 1);
    QCOMPARE(client.statuses.at(0).value("type").toString(), QStringLiteral("status"));
    QCOMPARE(client.statuses.at(0).value("connected").toBool(), false);

    client.ipc.activateJson(kProfile);
    QCOMPARE(client.ipc.attempt(), 7);
    QTRY_COMPARE_WITH_TIMEOUT(client.events, QStringList{"up pk 0"}, 10000);
    client.ipc.requestStatus();
    QTRY_COMPARE(client.statuses.size(), 2);
    QCOMPARE(client.statuses.at(1).value("server").toString(), QStringLiteral("203.0.113.9"));
    client.ipc.activateJson(kProfile);
    QTRY_COMPARE(client.events.value(1), QStringLiteral("failed backend failure (code 1) 0"));
    client.ipc.deactivate();
    QTRY_COMPARE(client.events.value(2), QStringLiteral("down 0"));

    client.ipc.quit();
    QVERIFY(service.waitForFinished(10000));
    QTRY_COMPARE(client.events.mid(3), (QStringList{"down 0", "down -1"}));
    QTRY_COMPARE(client.logs, (QStringList{kConnected, kUnreachable}));
}

// Killed: reported once, and the retry finds no program to start (none beside
// this test). A service started meanwhile is found by the next retry.
void TestServicePipe::killedServiceIsReconnected()
{
    QProcess first;
    QVERIFY(startStub(first));
    const auto stopFirst = qScopeGuard([&first] { stopProcess(first); });
    FakeServiceControl control;
    Client client(&control);
    client.ipc.connectToService();
    QTRY_COMPARE(client.logs, QStringList{kConnected});
    first.kill();
    QTRY_COMPARE(client.events, QStringList{"down -1"});
    const QString notFound = QStringLiteral("orvo-service not found next to orvo-gui");
    QTRY_COMPARE_WITH_TIMEOUT(client.logs, (QStringList{kConnected, kUnreachable, notFound, kUnreachable}),
                              10000);
    QProcess second;
    QVERIFY(startStub(second));
    const auto stopSecond = qScopeGuard([&second] { stopProcess(second); });
    QTRY_COMPARE_WITH_TIMEOUT(client.logs.size(), 5, 10000);
    QCOMPARE(client.logs.last(), kConnected);
    QCOMPARE(client.events, (QStringList{"down -1", "down -1"}));
}

// No service anywhere: the retry starts the program beside the interface in
// console mode, detached, and the next connect reaches it. Quit ends it.
void TestServicePipe::noServiceStartsThePortableCopy()
{
    QCOMPARE(servingProcess(), 0); // the earlier services are gone
    BuildServiceControl control;
    Client client(&control);
    client.ipc.connectToService();
    QTRY_VERIFY_WITH_TIMEOUT(client.logs.contains(kConnected), 20000);
    QCOMPARE(client.logs.mid(0, 2), (QStringList{kUnreachable, "orvo-service spawned (portable)"}));
    const qint64 pid = servingProcess();
    QVERIFY(pid > 0);
    const auto kill = qScopeGuard([pid] {
        if (QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
            QProcess::execute("kill", {"-9", QString::number(pid)});
    });
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QVERIFY(command.open(QIODevice::ReadOnly));
    QCOMPARE(command.readAll(), QByteArray(ORVO_BIN_DIR "/orvo-service") + '\0' + "--console" + '\0');
    command.close();
    client.ipc.quit();
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)), 10000);
}

QTEST_GUILESS_MAIN(TestServicePipe)
#include "test-service-pipe.moc"
