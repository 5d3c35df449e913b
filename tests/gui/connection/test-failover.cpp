// Failover over a scripted host: which events are ignored, which codes fail
// over, the same-candidate retry, the order of the chain, strikes, the switch
// limit and what each candidate is sent with.
#include "gui/connection/failover.h"

#include <QTest>

namespace {

struct Toast
{
    QString text;
    int ms;
    bool error;
};

// Plays the service, the server list and the clock for Failover. Tests set the fields that the
// queries read, then check the lists and counters that the actions fill. Nothing here waits: time
// moves only in candidateUp, and a delayed retry is merely noted.
class FakeHost : public FailoverHost
{
public:
    // Servers in list order: path -> profile.
    QList<QPair<QString, QJsonObject>> servers;
    QHash<QString, int> orderKeys;
    QSet<QString> dark;
    // Goes up by one with each activate. It is 100 at the start, 101 after connectTo and 102 once
    // the first candidate is sent; the log texts in the tests rely on these numbers.
    int attempt = 100;
    bool up = false;
    QDateTime upSince;
    QJsonObject status;
    QString active;
    bool enabled = true;
    QDateTime clock = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    bool pipe = true;

    QStringList logs;
    QList<Toast> toasts;
    int downs = 0;
    QStringList madeCurrent;
    int latencyProbes = 0;
    QList<QJsonObject> sent;
    QList<int> retries;
    // Set by the test's init after the Failover is built. sendActivate calls back through it, so
    // it must not be null by then.
    Failover* failover = nullptr;

    int currentAttempt() const override { return attempt; }
    bool tunnelConnected() const override { return up; }
    QDateTime tunnelUpSince() const override { return upSince; }
    QJsonObject lastStatus() const override { return status; }
    QString activeConfigPath() const override { return active; }
    bool failoverEnabled() const override { return enabled; }
    QDateTime now() const override { return clock; }
    QStringList serverFiles() const override
    {
        QStringList paths;
        for (const auto& s : servers)
            paths << s.first;
        return paths;
    }
    // Existence follows the list, not the content: a server whose profile was emptied still exists
    // but has nothing to send.
    bool serverFileExists(const QString& path) const override { return serverFiles().contains(path); }
    QJsonObject serverProfile(const QString& path) const override
    {
        for (const auto& s : servers) {
            if (s.first == path) return s.second;
        }
        return {};
    }
    // A lower key sorts earlier. Servers without an entry share 500000, so giving s3 the key 20
    // puts it ahead of s2.
    int serverOrderKey(const QString& path) const override { return orderKeys.value(path, 500000); }
    bool serverWentDark(const QString& path) const override { return dark.contains(path); }
    QString nameForServer(const QString& path, const QJsonObject& profile) const override
    {
        const QString name = profile.value("serverName").toString();
        return name.isEmpty() ? path : name;
    }
    // Leaves a mark in the profile, so a test can see that the settings were merged before the
    // candidate was sent.
    void mergeSettings(QJsonObject& profile) override { profile.insert("merged", true); }
    void log(const QString& line) override { logs << line; }
    void toast(const QString& text, int ms, bool error) override { toasts.append({text, ms, error}); }
    void applyDown() override
    {
        ++downs;
        up = false;
    }
    // Also moves the active path, as candidateUp looks up the server address there.
    void makeCurrent(const QString& path) override
    {
        madeCurrent << path;
        active = path;
    }
    void probeServersLatency() override { ++latencyProbes; }
    // With the pipe down it abandons the run from inside the call that Failover is still making,
    // then reports false. Otherwise the candidate is marked in flight, its profile is recorded and
    // the attempt number rises, so a failure meant for this candidate must carry the new number.
    bool sendActivate() override
    {
        if (!pipe) {
            failover->abandon();
            return false;
        }
        failover->markInFlight();
        sent << failover->pendingProfile();
        ++attempt;
        return true;
    }
    // Starts no timer. The test calls sendActivate itself when the delay would be over.
    void retryLater(int delayMs) override { retries << delayMs; }

    // The candidate that was just sent comes up and runs for `seconds`.
    void candidateUp(const QString& backend, int seconds)
    {
        // Failover hears of the tunnel before the host's fields change. The start time is taken
        // before the clock moves on, so at the next failure the tunnel has been up for exactly
        // `seconds`.
        failover->takeTunnelUp();
        up = true;
        upSince = clock;
        status = QJsonObject{{"connected", true},
                             {"backend", backend},
                             {"server", serverProfile(active).value("serverIpv4AddrIn")}};
        clock = clock.addSecs(seconds);
    }
    QString lastLog(const QString& prefix) const
    {
        // Searches from the newest line back, because a test may arm several chains. With no match
        // the result is an empty string, which also equals the empty QString() of data rows that
        // expect no such line.
        for (auto it = logs.rbegin(); it != logs.rend(); ++it) {
            if (it->startsWith(prefix)) return *it;
        }
        return {};
    }
};

// awg and xray installed; "protocol" as given.
QJsonObject server(const char* name, const char* address, const char* protocol)
{
    QJsonObject p{{"serverName", name},
                  {"serverIpv4AddrIn", address},
                  {"privateKey", QString("key-") + name},
                  {"Jc", 4},
                  {"xrayUuid", "uuid"},
                  {"xrayPublicKey", "pub"}};
    // An awg profile has no "protocol" key at all. The tests use this to tell an awg candidate
    // from an xray one.
    if (QByteArray(protocol) != "awg") p.insert("protocol", protocol);
    return p;
}

// Shows only the candidates still waiting. The one in flight has already left the chain, whereas
// the "chain armed" log line lists it too.
QString chainText(const Failover& f)
{
    QStringList parts;
    for (const FailoverPair& pair : f.chain())
        parts << pair.path + ":" + pair.plane;
    return parts.join(' ');
}

QString failure(int code)
{
    return QStringLiteral("backend failure (code %1)").arg(code);
}

} // namespace

// Each test connects to a server, feeds in failures or tunnel-downs, and reads the result from the
// fake host. The data-driven ones pair a _data slot, which lists the rows, with the slot of the
// same name, which runs once per row.
class TestFailover : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void ignoredEvents_data();
    void ignoredEvents();
    void codes_data();
    void codes();
    void retriesACandidateOnce();
    void chainOrder_data();
    void chainOrder();
    void strikesGoLast();
    void candidatesAreSentMerged();
    void switchLimit();
    void tunnelDown();
    void pipeDownEndsTheRun();

private:
    void connectTo(const QString& path);
    // Declared before the Failover, which keeps a pointer to it, so the host is destroyed after
    // it.
    FakeHost host;
    std::unique_ptr<Failover> f;
};

void TestFailover::init()
{
    // Assigning a new host resets every field but keeps the address. It also clears the back
    // pointer, which is why that is set again once the new Failover exists.
    host = FakeHost();
    f = std::make_unique<Failover>(&host);
    host.failover = f.get();
    host.servers = {{"s1", server("Server 1", "192.0.2.1", "awg")},
                    {"s2", server("Server 2", "192.0.2.2", "awg")}};
}

// Stands in for the user's own connect. The attempt becomes 101 and the tunnel is not up yet, so a
// failure right after this counts as one at connect.
void TestFailover::connectTo(const QString& path)
{
    host.active = path;
    f->resetForConnect(host.enabled);
    ++host.attempt; // the connect's own activate
}

void TestFailover::ignoredEvents_data()
{
    QTest::addColumn<int>("code");
    // Added to the current attempt, 101: -3 gives 98, 5 gives 106 and -1 gives 100, the numbers in
    // the expected log lines.
    QTest::addColumn<int>("attemptOffset"); // from the current attempt; 'zero' rows use 0 itself
    QTest::addColumn<bool>("zeroAttempt");
    QTest::addColumn<QString>("log"); // empty: not ignored
    // Code 1 for an attempt other than the current one is treated as somebody else's activate,
    // whether its number is lower or higher.
    QTest::newRow("code 1 of another attempt")
        << 1 << -3 << false << "failover: rejected foreign activate (attempt 98, current 101) — ignored";
    QTest::newRow("code 1 of a later attempt")
        << 1 << 5 << false << "failover: rejected foreign activate (attempt 106, current 101) — ignored";
    QTest::newRow("stale failure") << 701 << -1 << false
                                   << "failover: stale failure of attempt 100 (current 101) — ignored";
    // Number 0 is not compared with the current attempt, so this failure is handled although 0 is
    // below 101.
    QTest::newRow("attempt 0 counts as current") << 701 << 0 << true << QString();
    QTest::newRow("current attempt") << 701 << 0 << false << QString();
}

void TestFailover::ignoredEvents()
{
    QFETCH(int, code);
    QFETCH(int, attemptOffset);
    QFETCH(bool, zeroAttempt);
    QFETCH(QString, log);
    connectTo("s1");
    const int attempt = zeroAttempt ? 0 : host.attempt + attemptOffset;
    f->onTunnelFailed(failure(code), attempt);
    // The failure is logged before it is judged, so even an ignored one leaves this line. An
    // ignored event therefore makes two lines in all.
    QCOMPARE(host.logs.first(), "FAILURE: " + failure(code));
    if (!log.isEmpty()) {
        QCOMPARE(host.logs.last(), log);
        QCOMPARE(host.logs.size(), 2);
        QCOMPARE(host.downs, 0);
        QVERIFY(host.toasts.isEmpty());
        QVERIFY(host.sent.isEmpty());
        // Not consumed: the failure of the current attempt still fails over.
        f->onTunnelFailed(failure(701), host.attempt);
    }
    // Holds for both kinds of row: the ignored event took nothing down, so exactly one failure has
    // been acted on.
    QCOMPARE(host.downs, 1);
    QVERIFY(f->armed());
    QCOMPARE(host.sent.size(), 1);
}

void TestFailover::codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("wasUp");
    QTest::addColumn<bool>("failsOver");
    QTest::addColumn<QString>("toast");
    // Codes 603 and 700 do not start a chain even with failover on; the user gets the message for
    // the code instead.
    QTest::newRow("603 never") << 603 << true << true << false << "The ORVO service is not responding";
    QTest::newRow("700 never") << 700 << true << true << false
                               << "Can't connect: another VPN connection is active";
    QTest::newRow("603 at connect") << 603 << true << false << false << "The ORVO service is not responding";
    QTest::newRow("701 while off") << 701 << false << true << false << "Tunnel error";
    QTest::newRow("701 after up") << 701 << true << true << true << QString();
    QTest::newRow("701 at connect") << 701 << true << false << true << QString();
    QTest::newRow("2 at connect") << 2 << true << false << true << QString();
    // A message without a code gives the general text, unlike 701 above with its "Tunnel error".
    QTest::newRow("no code") << 0 << false << false << false << "Connection failed";
}

void TestFailover::codes()
{
    QFETCH(int, code);
    QFETCH(bool, enabled);
    QFETCH(bool, wasUp);
    QFETCH(bool, failsOver);
    QFETCH(QString, toast);
    host.enabled = enabled;
    connectTo("s1");
    // 900 s is past the ten-minute mark, so no strike plays a part in these rows.
    if (wasUp) host.candidateUp("awg", 900);
    f->onTunnelFailed(code ? failure(code) : QStringLiteral("backend failure"), host.attempt);
    // The failed tunnel is taken down once, whether or not a candidate follows.
    QCOMPARE(host.downs, 1);
    QCOMPARE(f->armed(), failsOver);
    QCOMPARE(host.sent.size(), failsOver ? 1 : 0);
    if (failsOver) {
        QCOMPARE(host.toasts.size(), 1);
        QVERIFY(host.toasts.first().text.startsWith("Connection failed — trying") ||
                host.toasts.first().text.startsWith("DPI blocking detected"));
    } else {
        QCOMPARE(host.toasts.size(), 1);
        QCOMPARE(host.toasts.first().text, toast);
        QCOMPARE(host.toasts.first().ms, 5000);
        QVERIFY(host.toasts.first().error);
        QVERIFY(host.lastLog("failover chain armed").isEmpty());
    }
}

void TestFailover::retriesACandidateOnce()
{
    connectTo("s1");
    f->onTunnelFailed(failure(701), host.attempt); // s1 awg never came up: the chain starts
    // The line names planes only. In full the chain is s2:awg, s2:xray, s1:xray; the failed s1:awg
    // is left out.
    QCOMPARE(host.lastLog("failover chain armed"), "failover chain armed: awg -> [awg xray xray]");
    QCOMPARE(chainText(*f), "s2:xray s1:xray"); // the head is in flight
    QCOMPARE(host.sent.size(), 1);
    const QJsonObject first = host.sent.first();
    const int toasts = host.toasts.size();

    // Same code as in the ignored rows, but with the current attempt number: the candidate itself
    // was refused, and it gets one more try.
    f->onTunnelFailed(failure(1), host.attempt);
    QCOMPARE(host.lastLog("failover:"),
             "failover: service still finishing the previous tunnel — retrying the same candidate");
    QCOMPARE(host.retries, QList<int>{Failover::kRetryDelayMs});
    // The refused candidate is taken down as well, before its retry.
    QCOMPARE(host.downs, 2);
    QCOMPARE(host.toasts.size(), toasts); // no toast for the retry
    QVERIFY(host.sendActivate());         // the 700 ms single shot
    // The pending profile was kept through the retry, so the very same object goes out again.
    QCOMPARE(host.sent.last(), first);

    f->onTunnelFailed(failure(1), host.attempt); // a second code 1 moves on
    // No second retry was asked for. The three sends are s2 awg twice, then s2 xray.
    QCOMPARE(host.retries.size(), 1);
    QCOMPARE(host.sent.size(), 3);
    QCOMPARE(host.madeCurrent.last(), "s2");
    QCOMPARE(host.sent.last().value("protocol").toString(), "xray");
}

void TestFailover::chainOrder_data()
{
    QTest::addColumn<QString>("activeProtocol");
    QTest::addColumn<int>("upSeconds"); // < 0: never came up (failed at connect)
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("threeServers");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("chainLog");
    QTest::addColumn<QString>("strikeLog");
    QTest::addColumn<QString>("toast");
    // The same server's UDP plane comes first, because the server still answers and only xray
    // broke. The strike goes to s1 xray, which this chain leaves out anyway, so it matters only
    // for later chains.
    QTest::newRow("xray died on a reachable server")
        << "xray" << 120 << false << false << "s1:awg s2:awg s2:xray"
        << "failover chain armed: xray -> [awg awg xray]"
        << "failover: strike for s1 [xray] — up for 120 s only, the server still answers pings; last in the "
           "chains "
           "for 10 min"
        << "DPI blocking detected — switched to Server 1 (UDP) to stay connected";
    // A dark server earns no strike, as the plane is not to blame, and its other plane moves to
    // the end of the chain.
    QTest::newRow("xray died and its server went dark")
        << "xray" << 120 << true << false << "s2:awg s2:xray s1:awg"
        << "failover chain armed: xray -> [awg xray awg] (server went dark — its other planes last)"
        << QString() << "DPI blocking detected — switched to Server 2 (UDP) to stay connected";
    // 700 s is over the 600 s limit; the order is the same as after 120 s, only the strike is
    // missing.
    QTest::newRow("a long-lived tunnel earns no strike")
        << "xray" << 700 << false << false << "s1:awg s2:awg s2:xray"
        << "failover chain armed: xray -> [awg awg xray]" << QString()
        << "DPI blocking detected — switched to Server 1 (UDP) to stay connected";
    // After a failure at connect the other server goes first and the failed server's remaining
    // plane last.
    QTest::newRow("udp plane failed at connect") << "awg" << -1 << false << false << "s2:awg s2:xray s1:xray"
                                                 << "failover chain armed: awg -> [awg xray xray]"
                                                 << QString() << "Connection failed — trying Server 2";
    // Planes count before latency: both awg candidates precede every xray one, and within a plane
    // s3 (key 20) precedes s2 (500000).
    QTest::newRow("other servers by latency")
        << "awg" << -1 << false << true << "s3:awg s2:awg s3:xray s2:xray s1:xray"
        << "failover chain armed: awg -> [awg awg xray xray xray]" << QString()
        << "Connection failed — trying Server 3";
}

void TestFailover::chainOrder()
{
    QFETCH(QString, activeProtocol);
    QFETCH(int, upSeconds);
    QFETCH(bool, dark);
    QFETCH(bool, threeServers);
    QFETCH(QString, chain);
    QFETCH(QString, chainLog);
    QFETCH(QString, strikeLog);
    QFETCH(QString, toast);
    host.servers[0].second = server("Server 1", "192.0.2.1", activeProtocol.toLatin1());
    if (threeServers) {
        host.servers << qMakePair(QString("s3"), server("Server 3", "192.0.2.3", "awg"));
        host.orderKeys = {{"s2", 500000}, {"s3", 20}};
    }
    if (dark) host.dark.insert("s1");
    connectTo("s1");
    // -1 means the tunnel never came up, so takeTunnelUp is not called and the failure is one at
    // connect.
    if (upSeconds >= 0) host.candidateUp(activeProtocol, upSeconds);
    f->onTunnelFailed(failure(701), host.attempt);
    // The head was sent at once; the rest waits.
    QCOMPARE(host.sent.size(), 1);
    // Rebuilds the whole chain by putting the sent head before the waiting rest. In the first row
    // "s1:awg" is joined to "s2:awg s2:xray".
    QCOMPARE(host.madeCurrent.first() + ":" + (host.sent.first().contains("protocol") ? "xray" : "awg") +
                 " " + chainText(*f),
             chain);
    QCOMPARE(host.lastLog("failover chain armed"), chainLog);
    QCOMPARE(host.lastLog("failover: strike"), strikeLog);
    QCOMPARE(host.toasts.size(), 1);
    QCOMPARE(host.toasts.first().text, toast);
    QCOMPARE(host.latencyProbes, 1);
}

void TestFailover::strikesGoLast()
{
    QJsonObject three = server("Server 1", "192.0.2.1", "awg");
    // Gives s1 a third plane, so it still has one without a strike after both awg and xray have
    // died there.
    three.insert("plane_wireguard", QJsonObject{{"privateKey", "w"}});
    host.servers[0].second = three;
    connectTo("s1");
    host.candidateUp("awg", 60); // dies after a minute on a reachable server
    f->onTunnelFailed(failure(701), host.attempt);
    // In full: s2:awg, s2:xray, s1:xray, s1:wireguard. The new strike is on s1:awg, which has just
    // failed and is not in this chain.
    QCOMPARE(host.lastLog("failover chain armed"), "failover chain armed: awg -> [awg xray xray wireguard]");
    f->onTunnelFailed(failure(701), host.attempt); // s2 awg never comes up
    f->onTunnelFailed(failure(701), host.attempt); // nor s2 xray
    QCOMPARE(host.madeCurrent, (QStringList{"s2", "s2", "s1"}));
    // The clock now stands 180 s after the start and the awg strike, given at 60 s, is 120 s old.
    // It still counts, so s1:awg drops behind both planes of s2.
    host.candidateUp("xray", 120); // s1 xray runs two minutes
    f->onTunnelFailed(failure(701), host.attempt);
    // The same server's UDP planes come first, but its awg still has a strike.
    QCOMPARE(host.lastLog("failover chain armed"),
             "failover chain armed: xray -> [wireguard awg xray awg] (1 with a strike — last)");
    QCOMPARE(host.sent.last().value("protocol").toString(), "wireguard");
    QCOMPARE(chainText(*f), "s2:awg s2:xray s1:awg");

    // Ten minutes on, both strikes have lapsed and this tunnel lived too long for one.
    host.candidateUp("wireguard", 601);
    f->onTunnelFailed(failure(701), host.attempt);
    QCOMPARE(host.lastLog("failover chain armed"), "failover chain armed: wireguard -> [awg xray xray awg]");
}

void TestFailover::candidatesAreSentMerged()
{
    connectTo("s1");
    f->onTunnelFailed(failure(701), host.attempt);
    QCOMPARE(host.sent.size(), 1);
    QCOMPARE(host.sent.at(0).value("privateKey").toString(), "key-Server 2");
    QVERIFY(!host.sent.at(0).contains("protocol"));
    QCOMPARE(host.toasts.at(0).text, "Connection failed — trying Server 2");
    QCOMPARE(host.toasts.at(0).ms, 4000);
    QVERIFY(host.toasts.at(0).error);

    // The path stays in the list, so only the payload is gone. The skipped candidate is neither
    // made current nor sent, which is why s2 appears just once in madeCurrent.
    host.servers[1].second = QJsonObject(); // s2 became unreadable: its xray is skipped
    f->onTunnelFailed(failure(701), host.attempt);
    QCOMPARE(host.lastLog("failover: s2"), "failover: s2 has no xray payload — skipped");
    QCOMPARE(host.sent.size(), 2);
    // The stored s1 profile has no "protocol" key; Failover adds it for the xray candidate.
    QCOMPARE(host.sent.at(1).value("protocol").toString(), "xray");
    QCOMPARE(host.toasts.at(1).text, "Connection failed — trying Server 1 (VLESS · Reality)");
    QCOMPARE(host.madeCurrent, (QStringList{"s2", "s1"}));
    // Log lines name a server by its path, toasts by its display name.
    QCOMPARE(host.lastLog("failover ->"), "failover -> s1 [xray]");
    for (const QJsonObject& candidate : host.sent) {
        QCOMPARE(candidate.value("fastHandshake"), QJsonValue(1));
        QVERIFY(candidate.value("merged").toBool());
    }
    // Used up: the failure toast of the code.
    f->onTunnelFailed(failure(701), host.attempt);
    QVERIFY(!f->armed());
    QCOMPARE(host.toasts.last().text, "Tunnel error");
    QCOMPARE(host.sent.size(), 2);
}

void TestFailover::switchLimit()
{
    host.status = QJsonObject{{"connected", true}, {"backend", "awg"}, {"server", "192.0.2.1"}};
    connectTo("s1");
    for (int run = 1; run <= 6; ++run) {
        // The failures fall at 90, 180 and so on up to 540 s, so all six lie within ten minutes.
        host.candidateUp("awg", 90); // every switch within 10 minutes
        f->onTunnelFailed(failure(701), host.attempt);
        QCOMPARE(f->switchCount(), run);
        const QString line = host.lastLog("failover chain armed");
        // The first five failures each arm a chain. The sixth still raises the count to 6, but its
        // chain is empty and nothing is armed.
        QCOMPARE(line.contains("(5 switches in 10 min — limit)"), run == 6);
        QCOMPARE(f->armed(), run < 6);
    }
    QVERIFY(host.lastLog("failover chain armed").startsWith("failover chain armed: awg -> [] (5 switches"));
    QCOMPARE(host.toasts.last().text, "Tunnel error");
    QVERIFY(host.toasts.last().error);
    // A quiet ten minutes start the count again.
    host.candidateUp("awg", 601);
    f->onTunnelFailed(failure(701), host.attempt);
    QCOMPARE(f->switchCount(), 1);
    QVERIFY(f->armed());
}

void TestFailover::tunnelDown()
{
    connectTo("s1");
    f->onTunnelFailed(failure(701), host.attempt);
    QVERIFY(f->candidateInFlight());
    // The candidate runs as attempt 102, so a tunnel-down of 101 belongs to the tunnel it replaced
    // and must not use the candidate up.
    f->onTunnelDown(host.attempt - 1);
    QCOMPARE(host.lastLog("failover:"),
             "failover: tunnel-down of attempt 101 (candidate 102) — an older tunnel's rollback, ignored");
    QCOMPARE(host.sent.size(), 1);
    // -1 is lower than 102 too, but it carries no attempt number and so ends the current
    // candidate.
    f->onTunnelDown(-1); // the pipe went away under the candidate
    QVERIFY(host.logs.contains("failover: candidate ended without a failure code"));
    QCOMPARE(host.sent.size(), 2);
    // Sending s2 xray raised the attempt to 103. Its end brings up s1 xray, the last in the chain.
    f->onTunnelDown(host.attempt);
    QCOMPARE(host.sent.size(), 3);
    f->onTunnelDown(host.attempt); // used up
    QCOMPARE(host.toasts.last().text, "Connection failed");
    QVERIFY(!f->armed());
    // Not armed: a plain tunnel-down shows nothing.
    const int toasts = host.toasts.size();
    f->onTunnelDown(host.attempt);
    QCOMPARE(host.toasts.size(), toasts);
}

void TestFailover::pipeDownEndsTheRun()
{
    connectTo("s1");
    // Set after the connect, so it is the first candidate that cannot be sent.
    host.pipe = false;
    f->onTunnelFailed(failure(701), host.attempt);
    // sendActivate has abandoned the run while the failure was still being handled, so neither
    // flag may be left set.
    QVERIFY(!f->armed());
    QVERIFY(!f->candidateInFlight());
    QVERIFY(host.sent.isEmpty());
    // The user still gets the message for the original code 701, though no candidate went out.
    QCOMPARE(host.toasts.last().text, "Tunnel error");
}

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestFailover)
#include "test-failover.moc"
