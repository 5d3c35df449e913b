#include "common/frame-reader.h"
#include "platform/local-pipe.h"
#include "service/core/ipc-server.h"
#include "service/core/stub-backend.h"
#include "tests/support/test-environment.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A backend that records what the server asks of it.
class RecordingBackend : public VpnBackend
{
public:
    QList<OrvoProto::InterfaceConfig> activations;
    int deactivations = 0;
    int cleans = 0;
    int attemptValue = 0;
    QJsonObject statusValue{{"type", "mine"}, {"connected", false}};
    QString logText = QStringLiteral("a\nb");

    void activate(const OrvoProto::InterfaceConfig& c) override { activations.append(c); }
    void deactivate() override { ++deactivations; }
    QJsonObject status() override { return statusValue; }
    QString logs() override { return logText; }
    void cleanLogs() override { ++cleans; }
    int attempt() override { return attemptValue; }
};

// One test client on the control pipe.
class Client
{
public:
    Client()
    {
        socket.connectToServer(OrvoPlatform::LocalPipe::socketPath(IpcServer::kPipeName));
        connected = socket.waitForConnected(2000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    void send(const QJsonObject& o) { send(OrvoProto::encodeFrame(o)); }
    // Waits up to `ms` for the next frame.
    QJsonObject next(int ms = 2000)
    {
        QElapsedTimer t;
        t.start();
        while (pending.isEmpty() && t.elapsed() < ms) {
            if (socket.bytesAvailable() == 0) QTest::qWait(10);
            for (const QByteArray& f : reader.feed(socket.readAll()))
                pending.append(QJsonDocument::fromJson(f).object());
        }
        return pending.isEmpty() ? QJsonObject() : pending.takeFirst();
    }
    QLocalSocket socket;
    bool connected = false;

private:
    OrvoProto::FrameReader reader;
    QList<QJsonObject> pending;
};

// True once the server answered `c`: from then on it has taken the connection
// and `c` hears every broadcast.
bool answered(Client& c)
{
    c.send({{"type", "status"}});
    return c.next().value("type").toString() == QStringLiteral("status");
}

const char kValidProfile[] = R"({"type":"activate","attempt":5,"privateKey":"k","serverPublicKey":"pk",
    "serverPort":51820,"deviceIpv4Address":"10.0.0.2/32","serverIpv4AddrIn":"203.0.113.9"})";

QJsonObject validActivate()
{
    return QJsonDocument::fromJson(kValidProfile).object();
}

} // namespace

class TestIpcServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandRoundTrip();
    void badFramesKeepConnection();
    void rejectedProfileAnswersSenderOnly();
    void eventsCarryAttempt();
    void quitWithAndWithoutHandler();
    void overlongFrameDropsOnlyThatClient();
    void vanishedClientSkipped();
    void secondServerRefused();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RecordingBackend> backend;
    std::unique_ptr<IpcServer> server;
};

void TestIpcServer::init()
{
    dir = std::make_unique<QTemporaryDir>();
    OrvoTest::isolateFolders(*dir);
    backend = std::make_unique<RecordingBackend>();
    server = std::make_unique<IpcServer>(backend.get());
    QString error;
    QVERIFY2(server->listen(&error), qPrintable(error));
}

void TestIpcServer::cleanup()
{
    server.reset();
    backend.reset();
    dir.reset();
}

void TestIpcServer::commandRoundTrip()
{
    Client c;
    QVERIFY(c.connected);
    // Two frames in one write, handled in order.
    c.send(QByteArray(R"({"type":"status"})") + "\n" + R"({"type":"logs"})" + "\n");
    QJsonObject status = c.next();
    QCOMPARE(status.value("type").toString(), QStringLiteral("status"));
    QCOMPARE(status.value("connected").toBool(true), false);
    QCOMPARE(c.next(), QJsonObject({{"type", "logs"}, {"logs", "a|b"}}));

    c.send(validActivate());
    c.send({{"type", "deactivate"}});
    c.send({{"type", "cleanlogs"}});
    c.send({{"type", "status"}}); // a reply to wait on, so the commands before it have run
    QCOMPARE(c.next().value("type").toString(), QStringLiteral("status"));
    QCOMPARE(backend->activations.size(), 1);
    QCOMPARE(backend->activations.first().attempt, 5);
    QCOMPARE(backend->activations.first().serverIpv4AddrIn, QStringLiteral("203.0.113.9"));
    QCOMPARE(backend->deactivations, 1);
    QCOMPARE(backend->cleans, 1);
}

void TestIpcServer::badFramesKeepConnection()
{
    Client c;
    // The reason is the JSON parser's own, also for valid JSON that is no object.
    QTest::ignoreMessage(QtWarningMsg, "IPC: invalid frame dropped (no error occurred)");
    QTest::ignoreMessage(QtWarningMsg, "IPC: invalid frame dropped (illegal value)");
    QTest::ignoreMessage(QtWarningMsg, "IPC: frame without type ignored");
    QTest::ignoreMessage(QtWarningMsg, "IPC: unknown command 'reboot'");
    c.send("[1,2]\nnot json\n{}\n{\"type\":\"reboot\"}\n{\"type\":\"status\"}\n");
    QCOMPARE(c.next().value("type").toString(), QStringLiteral("status"));
}

void TestIpcServer::rejectedProfileAnswersSenderOnly()
{
    Client sender, other;
    QTest::ignoreMessage(QtWarningMsg, "IPC: invalid configuration: privateKey is required");
    sender.send({{"type", "activate"}});
    QCOMPARE(sender.next(), QJsonObject({{"type", "backendFailure"}, {"errorCode", 2}}));
    QCOMPARE(other.next(300), QJsonObject());
    QVERIFY(backend->activations.isEmpty());
}

void TestIpcServer::eventsCarryAttempt()
{
    Client a, b;
    backend->attemptValue = 9;
    QVERIFY(answered(a) && answered(b));
    emit backend->connected("pk");
    emit backend->backendFailure(701);
    emit backend->disconnected();
    for (Client* c : {&a, &b}) {
        QCOMPARE(c->next(), QJsonObject({{"type", "connected"}, {"pubkey", "pk"}, {"attempt", 9}}));
        QCOMPARE(c->next(), QJsonObject({{"type", "backendFailure"}, {"errorCode", 701}, {"attempt", 9}}));
        QCOMPARE(c->next(), QJsonObject({{"type", "disconnected"}, {"attempt", 9}}));
    }
}

void TestIpcServer::quitWithAndWithoutHandler()
{
    Client a, b;
    QVERIFY(answered(a) && answered(b));
    QTest::ignoreMessage(QtWarningMsg, "IPC: quit ignored (service-managed lifecycle)");
    a.send({{"type", "quit"}});
    QCOMPARE(b.next(300), QJsonObject());

    int quits = 0;
    server->setQuitHandler([&quits] { ++quits; });
    a.send({{"type", "quit"}});
    QCOMPARE(a.next(), QJsonObject({{"type", "disconnected"}}));
    QCOMPARE(b.next(), QJsonObject({{"type", "disconnected"}}));
    QCOMPARE(quits, 1);
}

void TestIpcServer::overlongFrameDropsOnlyThatClient()
{
    Client flood, calm;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^IPC: client dropped: "));
    flood.send(QByteArray(OrvoProto::FrameReader::kMaxPendingBytes + 4096, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(flood.socket.state(), QLocalSocket::UnconnectedState, 5000);
    calm.send({{"type", "status"}});
    QCOMPARE(calm.next().value("type").toString(), QStringLiteral("status"));
}

void TestIpcServer::vanishedClientSkipped()
{
    auto gone = std::make_unique<Client>();
    Client stays;
    QVERIFY(answered(*gone) && answered(stays));
    gone.reset();
    emit backend->connected("pk"); // may race the disconnect notice: must not crash or stall
    QCOMPARE(stays.next().value("type").toString(), QStringLiteral("connected"));
    stays.send({{"type", "status"}});
    QCOMPARE(stays.next().value("type").toString(), QStringLiteral("status"));
}

void TestIpcServer::secondServerRefused()
{
    RecordingBackend other;
    IpcServer second(&other);
    QString error;
    QVERIFY(!second.listen(&error));
    QCOMPARE(error, QStringLiteral("stale pipe exists and cannot be removed"));

    // Once the first is gone its leftover socket file is stale and is replaced.
    server.reset();
    QVERIFY2(second.listen(&error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestIpcServer)
#include "test-ipc-server.moc"
