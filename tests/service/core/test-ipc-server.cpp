#include "common/frame-reader.h"
#include "platform/local-pipe.h"
#include "service/core/ipc-server.h"
#include "service/core/service-log.h"
#include "service/core/stub-backend.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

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

// A log as long as a full 512-line ring.
QString longLog()
{
    QStringList lines;
    for (int i = 0; i < 512; ++i)
        lines << QStringLiteral("2026-01-01T00:00:00 line %1 of a log ring that is full of text").arg(i);
    return lines.join('\n');
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// A plain socket on the control pipe: unlike QLocalSocket it reads only when told.
int connectPlain()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(OrvoPlatform::LocalPipe::socketPath(IpcServer::kPipeName));
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

class PlainClient
{
public:
    PlainClient() : fd(connectPlain()) {}
    ~PlainClient() { ::close(fd); }
    bool send(const QByteArray& bytes)
    {
        return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Reads until `count` frames have come, the event loop running meanwhile.
    QList<QJsonObject> frames(int count, int ms)
    {
        QTest::qWaitFor(
            [&] {
                char buf[65536];
                ssize_t n;
                while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
                    for (const QByteArray& f : reader.feed(QByteArray(buf, n)))
                        got.append(QJsonDocument::fromJson(f).object());
                }
                return got.size() >= count;
            },
            ms);
        return got;
    }
    // The server closed its end (what it sent may still wait unread).
    bool hungUp() const
    {
        pollfd p{fd, POLLRDHUP, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP));
    }
    int fd;

private:
    OrvoProto::FrameReader reader;
    QList<QJsonObject> got;
};

// A client that writes `frame` as fast as the pipe takes it and never reads,
// on a thread of its own, so nothing piles up on its side.
class Flooder
{
public:
    Flooder(const QByteArray& frame, int seconds, qint64 residentCap) : fd(connectPlain())
    {
        ok = fd >= 0;
        thread = std::thread(
            [this, frame, seconds, residentCap] { run(frame.repeated(64), seconds, residentCap); });
    }
    ~Flooder()
    {
        thread.join();
        ::close(fd);
    }
    bool ok = false;
    std::atomic<bool> done{false};
    std::atomic<qint64> peakResident{0};
    std::atomic<qint64> sent{0};

private:
    void run(const QByteArray& chunk, int seconds, qint64 residentCap)
    {
        QElapsedTimer clock;
        clock.start();
        while (ok && clock.elapsed() < seconds * 1000) {
            peakResident = std::max(peakResident.load(), residentBytes());
            if (peakResident > residentCap) break; // the server is not holding back: stop before it hurts
            const ssize_t n =
                ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) sent += n;
            if (n < 0 && errno != EAGAIN) break;
            if (n < 0) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 20);
            }
        }
        done = true;
    }

    int fd = -1;
    std::thread thread;
};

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
    void floodingClientIsHeldBack();
    void slowReaderGetsEveryAnswer();
    void clientStuckAboveHardLimitDropped();
    void refusedPeerGetsOneErrorAndNothingElse();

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

    OrvoService::appendDaemonLog(QStringLiteral("a line the interface wants gone"));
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
    QCOMPARE(QFileInfo(OrvoService::daemonLogPath()).size(), 0); // the service's log file too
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

// A local user who asks for the logs without ever reading the answers: the
// service stops reading that client instead of queueing answers without end,
// and keeps serving everybody else.
void TestIpcServer::floodingClientIsHeldBack()
{
    backend->logText = longLog();
    const qint64 before = residentBytes();
    Flooder flood(OrvoProto::encodeFrame({{"type", "logs"}}), 3, before + (400 << 20));
    QVERIFY(flood.ok);
    Client calm;
    int answered = 0;
    while (!flood.done) {
        calm.send({{"type", "status"}});
        QCOMPARE(calm.next(2000).value("type").toString(), QStringLiteral("status"));
        ++answered;
        QTest::qWait(50);
    }
    const qint64 grown = flood.peakResident - before;
    QVERIFY2(grown < (40 << 20), qPrintable(QStringLiteral("grew by %1 MB").arg(grown >> 20)));
    QVERIFY(answered > 10);
    QVERIFY(flood.sent > 0);
}

// An honest client that sends many requests and reads the answers later gets
// every one of them, in order: holding back never loses a frame.
void TestIpcServer::slowReaderGetsEveryAnswer()
{
    backend->logText = longLog();
    PlainClient slow;
    QByteArray burst;
    for (int i = 0; i < 200; ++i) // about 7 MB of answers, above the high-water mark
        burst += OrvoProto::encodeFrame({{"type", "logs"}});
    burst += OrvoProto::encodeFrame({{"type", "status"}});
    QVERIFY(slow.send(burst));
    QTest::qWait(300); // the client reads nothing for a while
    const QList<QJsonObject> answers = slow.frames(201, 10000);
    QCOMPARE(answers.size(), 201);
    for (int i = 0; i < 200; ++i)
        QCOMPARE(answers[i].value("logs").toString().size(), backend->logText.size());
    QCOMPARE(answers.last().value("type").toString(), QStringLiteral("status"));
}

void TestIpcServer::clientStuckAboveHardLimitDropped()
{
    server->setFlowLimits({64 << 10, 256 << 10, 300});
    backend->logText = QString(1 << 20, QLatin1Char('x'));
    PlainClient stuck;
    Client calm;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^IPC: client dropped: \\d+ bytes unsent for more than 300 ms$"));
    QVERIFY(stuck.send(OrvoProto::encodeFrame({{"type", "logs"}})));
    QVERIFY(QTest::qWaitFor([&] { return stuck.hungUp(); }, 5000));
    calm.send({{"type", "status"}});
    QCOMPARE(calm.next().value("type").toString(), QStringLiteral("status"));
}

// The rule sees the peer's uid from the kernel; a refused client's frames are
// never read, it gets one error frame and is closed, and others are served.
void TestIpcServer::refusedPeerGetsOneErrorAndNothingElse()
{
    QList<uint> asked;
    bool allow = false;
    server->setAccessCheck([&](uint uid) {
        asked << uid;
        return allow;
    });
    Client refused;
    QVERIFY(refused.connected);
    refused.send(validActivate());
    refused.send({{"type", "cleanlogs"}});
    refused.send({{"type", "deactivate"}});
    refused.send({{"type", "status"}});
    QCOMPARE(refused.next(), QJsonObject({{"type", "error"}, {"errorCode", 5}, {"message", "not allowed"}}));
    QTRY_COMPARE(refused.socket.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(refused.next(200), QJsonObject());
    QCOMPARE(asked, QList<uint>{uint(::geteuid())});

    allow = true;
    Client served;
    QVERIFY(served.connected);
    QVERIFY(answered(served));
    served.send({{"type", "deactivate"}});
    QVERIFY(answered(served));
    QVERIFY(backend->activations.isEmpty());
    QCOMPARE(backend->cleans, 0);
    QCOMPARE(backend->deactivations, 1);
}

QTEST_GUILESS_MAIN(TestIpcServer)
#include "test-ipc-server.moc"
