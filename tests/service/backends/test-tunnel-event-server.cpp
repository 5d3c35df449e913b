// The daemon's event publisher, driven in-process with a scripted backend and
// the stub backend, and read through real local sockets in private folders.
#include "common/frame-reader.h"
#include "platform/local-pipe.h"
#include "service/backends/tunnel-event-server.h"
#include "service/core/stub-backend.h"
#include "tests/support/test-environment.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <thread>

using OrvoService::TunnelEventServer;

namespace {

// A backend whose signals the test fires by hand.
class ScriptedBackend : public VpnBackend
{
public:
    // Does nothing, so no signal comes unless a test emits it.
    void activate(const OrvoProto::InterfaceConfig&) override {}
    void deactivate() override {}
    QJsonObject status() override
    {
        // The "type" here must not reach clients: reconnectReplaysBeforeStats expects "stats" in
        // its place, with the other fields passed through unchanged.
        return {{"type", "own"}, {"connected", true}, {"state", "connected"}, {"rxBytes", 7}, {"txBytes", 3}};
    }
    QString logs() override { return {}; }
    void cleanLogs() override {}
    TunnelPermits tunnelPermits() override { return permits; }
    // Tests change this between two connected signals to see that the server asks for the permits
    // afresh each time.
    TunnelPermits permits;
};

// One reader of the tunnel pipe.
class Reader
{
public:
    Reader()
    {
        // Success here means only that the client side is connected. The server lives in the same
        // thread and takes the client when the event loop runs, so tests that need it attached
        // call waitAttached as well.
        socket.connectToServer(OrvoPlatform::LocalPipe::socketPath(TunnelEventServer::kPipeName));
        connected = socket.waitForConnected(2000);
    }
    // The next frame within `ms`, or an empty object.
    QJsonObject next(int ms = 2000)
    {
        QElapsedTimer t;
        t.start();
        // Frames already queued are returned without waiting. Otherwise qWait keeps the event loop
        // turning, which the server in this same thread needs to accept, write and tick; a
        // blocking socket wait would starve it.
        while (pending.isEmpty() && t.elapsed() < ms) {
            QTest::qWait(10);
            for (const QByteArray& f : reader.feed(socket.readAll()))
                pending.append(QJsonDocument::fromJson(f).object());
        }
        return pending.isEmpty() ? QJsonObject() : pending.takeFirst();
    }
    // An empty string means that no frame came in time.
    QString nextType(int ms = 2000) { return next(ms).value("type").toString(); }
    QLocalSocket socket;
    bool connected = false;

private:
    OrvoProto::FrameReader reader;
    QList<QJsonObject> pending;
};

} // namespace

// init gives each test a fresh folder, backend and listening server. The test then emits backend
// signals by hand and checks which frames its Readers receive, and when; the central question is
// what the server remembers for a client that attaches after the event.
class TestTunnelEventServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lateClientGetsConnectedThenStats();
    void connectedCarriesThePermits();
    void failureReplayedOnceToNextClient_data();
    void failureReplayedOnceToNextClient();
    void nothingAfterDisconnected();
    void reconnectReplaysBeforeStats();
    void replacedClientClosingKeepsCurrent();
    void workerThreadSignalsArrive();
    void pipeIsRootOnlyAndStaleDetected();

private:
    // Until the server has taken `count` clients since the test began.
    bool waitAttached(int count)
    {
        // The count is cumulative and does not drop when a client leaves, so a second reader is
        // awaited with 2 even though it replaces the first.
        return QTest::qWaitFor([&] { return attached->count() >= count; }, 3000);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedBackend> backend;
    std::unique_ptr<TunnelEventServer> server;
    std::unique_ptr<QSignalSpy> attached;
};

void TestTunnelEventServer::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // Has to precede listen(), so that the socket is created in this test's own folder.
    OrvoTest::isolateFolders(*dir);
    backend = std::make_unique<ScriptedBackend>();
    server = std::make_unique<TunnelEventServer>(backend.get());
    // Set up before listen(), so that no client can attach uncounted.
    attached = std::make_unique<QSignalSpy>(server.get(), &TunnelEventServer::clientAttached);
    QString error;
    QVERIFY2(server->listen(&error), qPrintable(error));
}

void TestTunnelEventServer::cleanup()
{
    // Taken down in reverse order of creation. The server was given a plain pointer to the
    // backend, so it has to go first.
    attached.reset();
    server.reset();
    backend.reset();
}

// The main service's crash guard learns from them what the daemon's switch
// lets through, also when it attaches later (after a crash of its own).
void TestTunnelEventServer::connectedCarriesThePermits()
{
    Reader r;
    QVERIFY(waitAttached(1));
    // The first value is 281474976710656 + 5 = 281474976710661. The frame carries it as a decimal
    // string, since a JSON number read as a double is exact only up to 2^53, less than a 64-bit id
    // may need.
    backend->permits = {(quint64(1) << 48) | 5, "192.0.2.7", 8443, true};
    emit backend->connected(QStringLiteral("k"));
    const QJsonObject expected{{"type", "connected"},
                               {"pubkey", "k"},
                               {"permits", QJsonObject{{"tunnelLuid", "281474976710661"},
                                                       {"server", "192.0.2.7"},
                                                       {"port", 8443},
                                                       {"ipsec", true}}}};
    QCOMPARE(r.next(), expected);
    // Attaches after the event and must get the same frame, permits included.
    Reader later;
    QCOMPARE(later.next(), expected);
    backend->permits = {}; // no kill switch in the daemon: nothing to stand beside
    emit backend->connected(QStringLiteral("k"));
    QCOMPARE(later.next(), (QJsonObject{{"type", "connected"}, {"pubkey", "k"}}));
}

void TestTunnelEventServer::lateClientGetsConnectedThenStats()
{
    // The daemon's order: server first, then the activation whose events are latched.
    StubBackend stub;
    // The server from init is destroyed by this assignment, before listen() below, so the pipe
    // name is free again. `attached` still belongs to the old server, so waitAttached cannot be
    // used in this test.
    server = std::make_unique<TunnelEventServer>(&stub);
    QString error;
    QVERIFY2(server->listen(&error), qPrintable(error));
    OrvoProto::InterfaceConfig profile;
    profile.serverPublicKey = QStringLiteral("server-key");
    QSignalSpy up(&stub, &VpnBackend::connected);
    stub.activate(profile);
    // The reader connects only after the signal has fired, so the connected frame it gets can only
    // be a replay.
    QVERIFY(up.wait(StubBackend::kBringUpDelayMs + 3000));

    Reader r;
    QVERIFY(r.connected);
    QCOMPARE(r.next(), (QJsonObject{{"type", "connected"}, {"pubkey", "server-key"}}));
    const QJsonObject stats = r.next(1500);
    QCOMPARE(stats.value("type").toString(), QStringLiteral("stats"));
    QCOMPARE(stats.value("connected"), QJsonValue(true));
    // The stub is local to this function while the server is a member, so the server is dropped
    // before the stub it points to.
    server.reset();
}

void TestTunnelEventServer::failureReplayedOnceToNextClient_data()
{
    QTest::addColumn<bool>("clientWhenFailing");
    QTest::newRow("failure before any client") << false;
    QTest::newRow("failure delivered to a client") << true;
}

void TestTunnelEventServer::failureReplayedOnceToNextClient()
{
    QFETCH(bool, clientWhenFailing);
    std::unique_ptr<Reader> first;
    if (clientWhenFailing) {
        first = std::make_unique<Reader>();
        // Makes sure that 701 is delivered live to the first reader and is not a replay.
        QVERIFY(waitAttached(1));
    }
    emit backend->backendFailure(701);
    if (first) QCOMPARE(first->next(), (QJsonObject{{"type", "backendFailure"}, {"errorCode", 701}}));
    emit backend->backendFailure(700); // a later failure replaces the pending code

    Reader second;
    if (first) QCOMPARE(first->next().value("errorCode").toInt(), 700);
    // Gets 700 even where the first reader has already received it: live delivery does not use up
    // the pending failure. 701 is gone, as only the latest code is kept.
    QCOMPARE(second.next(), (QJsonObject{{"type", "backendFailure"}, {"errorCode", 700}}));
    Reader third;
    // The replay to the second reader used the failure up.
    QVERIFY(third.next(300).isEmpty());
}

void TestTunnelEventServer::nothingAfterDisconnected()
{
    Reader r;
    QVERIFY(waitAttached(1));
    emit backend->connected(QStringLiteral("k"));
    QCOMPARE(r.nextType(), QStringLiteral("connected"));
    // Must clear the remembered connected event, or the later reader would still be told that the
    // tunnel is up.
    emit backend->disconnected();
    QCOMPARE(r.nextType(), QStringLiteral("disconnected"));
    Reader later;
    QVERIFY(later.next(1300).isEmpty()); // no replay and no stats
}

void TestTunnelEventServer::reconnectReplaysBeforeStats()
{
    // No client is attached yet, so the event has to be remembered.
    emit backend->connected(QStringLiteral("k"));
    auto r = std::make_unique<Reader>();
    QCOMPARE(r->nextType(), QStringLiteral("connected"));
    QCOMPARE(
        r->next(1500),
        (QJsonObject{
            {"type", "stats"}, {"connected", true}, {"state", "connected"}, {"rxBytes", 7}, {"txBytes", 3}}));
    r.reset();
    QTest::qWait(1200); // the server must survive ticks without a client
    Reader again;
    // Unlike a failure, the connected event is replayed to every new client for as long as the
    // tunnel is up, and it comes before any stats.
    QCOMPARE(again.nextType(), QStringLiteral("connected"));
    QCOMPARE(again.nextType(1500), QStringLiteral("stats"));
}

void TestTunnelEventServer::replacedClientClosingKeepsCurrent()
{
    auto first = std::make_unique<Reader>();
    QVERIFY(waitAttached(1));
    Reader second;
    // The second client takes the first one's place; from here on the first receives nothing,
    // although its socket object still exists.
    QVERIFY(waitAttached(2));
    emit backend->connected(QStringLiteral("k"));
    QCOMPARE(second.nextType(), QStringLiteral("connected"));
    QVERIFY(first->next(200).isEmpty());
    first.reset();
    QTest::qWait(100); // time for the server to hear that the replaced client closed
    // If the close of the replaced client had made the server drop its current one, this failure
    // would not reach `second`.
    emit backend->backendFailure(701);
    QCOMPARE(second.next().value("errorCode").toInt(), 701);
}

void TestTunnelEventServer::workerThreadSignalsArrive()
{
    Reader r;
    QVERIFY(waitAttached(1));
    // Emitted from another thread, while the server lives in this one. The join ends the use of
    // `backend` before the test moves on, and next() then runs the event loop so that a queued
    // delivery can arrive.
    std::thread([this] { emit backend->connected(QStringLiteral("from-worker")); }).join();
    QCOMPARE(r.next().value("pubkey").toString(), QStringLiteral("from-worker"));
}

void TestTunnelEventServer::pipeIsRootOnlyAndStaleDetected()
{
    const QFileInfo socket(OrvoPlatform::LocalPipe::socketPath(TunnelEventServer::kPipeName));
    QVERIFY(socket.exists());
    // Only the group and other bits are masked in, and all of them must be clear; the owner's bits
    // are left unchecked.
    QCOMPARE(socket.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                     QFileDevice::ReadGroup | QFileDevice::WriteGroup),
             QFileDevice::Permissions());
    // Declared before the two servers that point to it, so it is destroyed after them.
    ScriptedBackend other;
    TunnelEventServer second(&other);
    QString error;
    // The server from init still answers on the name, so a second one must refuse to take it.
    QVERIFY(!second.listen(&error));
    QCOMPARE(error, QStringLiteral("stale tunnel pipe exists"));

    // A leftover name nobody answers on is cleared and taken over.
    server.reset();
    // A plain file at the socket's path stands in for the leftover: the name exists but nothing
    // answers, which is what separates this case from the refusal above.
    QFile dead(socket.filePath());
    QVERIFY(dead.open(QIODevice::WriteOnly));
    dead.close();
    TunnelEventServer third(&other);
    QVERIFY2(third.listen(&error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestTunnelEventServer)
#include "test-tunnel-event-server.moc"
