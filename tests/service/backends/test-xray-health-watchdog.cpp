// The Xray health watchdog with shortened timings and a scripted probe, and
// the tun2socks death watcher, each against a recording owner.
#include "platform/child-process.h"
#include "platform/process.h"
#include "service/backends/xray-exit-watcher.h"
#include "service/backends/xray-health-watchdog.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QTest>

#include <atomic>

namespace {

class RecordingOwner : public XrayGuardOwner
{
public:
    std::atomic<bool> active{true};
    std::atomic<bool> claimable{true}; // false: another teardown wins every claim
    std::atomic<int> healthCleanups{0};
    std::atomic<int> tun2socksCleanups{0};

    bool guardActive() const override { return active; }
    bool claimTeardown() override { return claimable ? active.exchange(false) : (active = false, false); }
    void guardLog(const QString& line) override
    {
        QMutexLocker l(&lock);
        log << line;
    }
    void healthCleanup() override { ++healthCleanups; }
    void tun2socksCleanup() override { ++tun2socksCleanups; }
    QStringList lines()
    {
        QMutexLocker l(&lock);
        return log;
    }
    int count(const QString& prefix)
    {
        int n = 0;
        for (const QString& line : lines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    QMutex lock;
    QStringList log;
};

// Answers from a script, the last answer repeating; notes when each probe ran.
class ScriptedProbe
{
public:
    explicit ScriptedProbe(QList<bool> answers) : script(std::move(answers)) { clock.start(); }
    XrayHealthWatchdog::Probe function()
    {
        return [this](int, QString* error) {
            QMutexLocker l(&lock);
            times << clock.elapsed();
            const bool ok = script.size() > 1 ? script.takeFirst() : script.value(0);
            if (!ok) *error = "probe failed";
            return ok;
        };
    }
    QList<qint64> calls()
    {
        QMutexLocker l(&lock);
        return times;
    }

private:
    QMutex lock;
    QList<bool> script;
    QList<qint64> times;
    QElapsedTimer clock;
};

XrayWatchdogTimings quick(qint64 holdMs = 600000)
{
    XrayWatchdogTimings t;
    t.idleMs = 400;
    t.retryMs = 40;
    t.probeLimitMs = 100;
    t.holdMs = holdMs;
    return t;
}

} // namespace

class TestXrayHealthWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void failuresThenSuccessReturnToTheIdlePace();
    void threeFailuresReleaseTheTunnel();
    void noLocalNetworkHoldsThenReleases();
    void localNetworkBackResumes();
    void stopEndsTheWaitAtOnce();
    void lostClaimRunsNoCleanup();
    void localNetworkFamily_data();
    void localNetworkFamily();
    void exitWatcherCleansUpAfterADeath();
    void exitWatcherLeavesATeardownAlone();
};

void TestXrayHealthWatchdog::failuresThenSuccessReturnToTheIdlePace()
{
    RecordingOwner owner;
    ScriptedProbe probe({false, false, true});
    XrayHealthWatchdog dog(
        owner, probe.function(), [] { return true; }, quick());
    QVERIFY(dog.start());
    QTRY_VERIFY(probe.calls().size() >= 4);
    dog.stop();
    const QList<qint64> t = probe.calls();
    QCOMPARE(owner.lines(), QStringList({"health probe failed (1/3): probe failed",
                                         "health probe failed (2/3): probe failed"}));
    QVERIFY2(t[0] >= 400, "the first probe waits the idle pause");
    QVERIFY2(t[2] - t[1] < 400, "a failure brings the next probe sooner");
    QVERIFY2(t[3] - t[2] >= 400, "after a success the idle pause is back");
    QCOMPARE(owner.healthCleanups.load(), 0);
    QVERIFY(owner.active);
}

void TestXrayHealthWatchdog::threeFailuresReleaseTheTunnel()
{
    RecordingOwner owner;
    ScriptedProbe probe({false});
    XrayHealthWatchdog dog(
        owner, probe.function(), [] { return true; }, quick());
    QVERIFY(dog.start());
    QTRY_COMPARE(owner.healthCleanups.load(), 1);
    dog.stop();
    QCOMPARE(owner.count("health probe failed"), 3);
    QCOMPARE(owner.lines().last(),
             QString("tunnel plane dead (3 failed probes) — emergency cleanup (anti-blackhole)"));
    QVERIFY(!owner.active);
    QCOMPARE(probe.calls().size(), 3);
}

void TestXrayHealthWatchdog::noLocalNetworkHoldsThenReleases()
{
    RecordingOwner owner;
    ScriptedProbe probe({false});
    XrayHealthWatchdog dog(
        owner, probe.function(), [] { return false; }, quick(500));
    QElapsedTimer t;
    t.start();
    QVERIFY(dog.start());
    QTRY_VERIFY(owner.count("local network down") == 1);
    QCOMPARE(owner.healthCleanups.load(), 0);
    QTRY_COMPARE(owner.healthCleanups.load(), 1);
    dog.stop();
    QVERIFY(t.elapsed() >= 500);
    QVERIFY2(probe.calls().size() > 5, "probes go on through the hold");
    QCOMPARE(owner.count("health probe failed"), 3); // the hold is quiet
    const QStringList lines = owner.lines();
    QCOMPARE(lines.mid(lines.size() - 2),
             QStringList({"no local network for 10 minutes — releasing the tunnel",
                          "tunnel plane dead (3 failed probes) — emergency cleanup (anti-blackhole)"}));
}

void TestXrayHealthWatchdog::localNetworkBackResumes()
{
    RecordingOwner owner;
    ScriptedProbe probe({false, false, false, false, true});
    XrayHealthWatchdog dog(
        owner, probe.function(), [] { return false; }, quick());
    QVERIFY(dog.start());
    QTRY_COMPARE(owner.count("local network back — the watchdog resumes"), 1);
    dog.stop();
    QCOMPARE(owner.healthCleanups.load(), 0);
    QVERIFY(owner.active);
}

void TestXrayHealthWatchdog::stopEndsTheWaitAtOnce()
{
    RecordingOwner owner;
    ScriptedProbe probe({true});
    XrayWatchdogTimings slow;
    XrayHealthWatchdog dog(
        owner, probe.function(), [] { return true; }, slow);
    QVERIFY(dog.start());
    QElapsedTimer t;
    t.start();
    dog.stop();
    QVERIFY(t.elapsed() < 1000);
    QVERIFY(probe.calls().isEmpty());
    QCOMPARE(owner.healthCleanups.load(), 0);
}

void TestXrayHealthWatchdog::lostClaimRunsNoCleanup()
{
    RecordingOwner owner;
    owner.claimable = false;
    ScriptedProbe probe({false});
    XrayHealthWatchdog dog(
        owner, probe.function(), [] { return true; }, quick());
    QVERIFY(dog.start());
    QTRY_VERIFY(!owner.active);
    dog.stop();
    QCOMPARE(owner.healthCleanups.load(), 0);
    QCOMPARE(owner.count("tunnel plane dead"), 0);
}

void TestXrayHealthWatchdog::localNetworkFamily_data()
{
    QTest::addColumn<int>("captured");
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<int>("family");
    QTest::newRow("tunnel: the captured family") << 2 << 23 << 2;
    QTest::newRow("proxy-only: nothing captured, the server's family") << 0 << 23 << 23;
}

void TestXrayHealthWatchdog::localNetworkFamily()
{
    QFETCH(int, captured);
    QFETCH(int, endpoint);
    QFETCH(int, family);
    QCOMPARE(XrayHealthWatchdog::localNetworkFamily(captured, endpoint), family);
}

void TestXrayHealthWatchdog::exitWatcherCleansUpAfterADeath()
{
    OrvoPlatform::ChildProcess::Options o;
    o.program = "/bin/sleep";
    o.arguments = {"30"};
    OrvoPlatform::Result error;
    auto child = OrvoPlatform::ChildProcess::start(o, &error);
    QVERIFY(child);
    RecordingOwner owner;
    XrayExitWatcher watcher;
    QVERIFY(watcher.start(owner, child->exitHandle()));
    QVERIFY(!watcher.start(owner, child->exitHandle()));        // one watch at a time
    QVERIFY(OrvoPlatform::terminateProcess(child->pid()).ok()); // dies on its own, not by a teardown
    watcher.join();
    QCOMPARE(owner.tun2socksCleanups.load(), 1);
    QCOMPARE(owner.lines(), QStringList({"tun2socks died mid-session — emergency cleanup"}));
    QVERIFY(!owner.active);
}

void TestXrayHealthWatchdog::exitWatcherLeavesATeardownAlone()
{
    OrvoPlatform::ChildProcess::Options o;
    o.program = "/bin/sleep";
    o.arguments = {"30"};
    OrvoPlatform::Result error;
    auto child = OrvoPlatform::ChildProcess::start(o, &error);
    QVERIFY(child);
    RecordingOwner owner;
    XrayExitWatcher watcher;
    QVERIFY(watcher.start(owner, child->exitHandle()));
    owner.active = false; // deactivate clears active first, then stops the program
    QVERIFY(child->stop());
    watcher.join(); // the watch has ended, and with it any cleanup it would have run
    QCOMPARE(owner.tun2socksCleanups.load(), 0);
    QVERIFY(owner.lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestXrayHealthWatchdog)
#include "test-xray-health-watchdog.moc"
