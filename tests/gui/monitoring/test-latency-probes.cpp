// The three probes' running guards, pacing and members, with measurements
// put in by the test (no network).
#include "gui/monitoring/latency-probes.h"

#include "tests/gui/monitoring/health-fixtures.h"

#include <QAtomicInt>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QRadialGradient>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <thread>

namespace {

// A measurement that waits until the test lets it answer.
struct Gate
{
    // Each release lets one measurement through. It may come before the call, and then that run
    // does not block at all.
    QSemaphore open;
    QAtomicInt calls;
    QAtomicInt answer{-1};
    // Plain members written on the run's thread. The tests read them only after the completion
    // signal, when that run has finished.
    QString lastHost;
    int lastPort = 0;
    int measure(const QString& host, int port)
    {
        // Counted before the wait, so a test can see that a run has started while it is still
        // held.
        calls.ref();
        lastHost = host;
        lastPort = port;
        open.acquire();
        // Read after the semaphore, so a test can choose the answer at any point up to its
        // release.
        return answer.loadRelaxed();
    }
};

// An Xray profile over TCP, so its port is passed on to Gate::measure and can be checked there.
QJsonObject server(const QString& address)
{
    return {{"protocol", "xray"},
            {"xrayProtocol", "vless"},
            {"serverIpv4AddrIn", address},
            {"xrayServerPort", 443}};
}

} // namespace

class TestLatencyProbes : public QObject
{
    Q_OBJECT

private slots:
    void emptyHostStartsNothing();
    void requestWhileRunningIsDropped();
    void pacedByTheTimerOnly();
    void serverSwitchStartsAtOnce();
    void serversMapReplaced();
    void serverResultsAsTheyCome();
    void servicesAndTheirPacing();
    void runsLeaveTheGlobalPoolFree();

private:
    LatencyProbes* probesFor(Gate& gate, const QJsonObject* profile);
};

// Gate and profile are held by reference and pointer, so a caller declares both before the
// returned object. The callers own the result through a unique_ptr; deleting a QObject also takes
// it off its parent.
LatencyProbes* TestLatencyProbes::probesFor(Gate& gate, const QJsonObject* profile)
{
    LatencyProbes::Measures m;
    m.current = [&gate](const QString& h, int p) { return gate.measure(h, p); };
    // The profile is read anew on each call, which lets serverSwitchStartsAtOnce change it in
    // place.
    return new LatencyProbes({[profile] { return *profile; }, {}, {}}, m, this);
}

void TestLatencyProbes::emptyHostStartsNothing()
{
    Gate gate;
    const QJsonObject profile;
    std::unique_ptr<LatencyProbes> probes(probesFor(gate, &profile));
    probes->probeLatency();
    QVERIFY(!probes->latencyRunning());
    // No timer exists before the first probe of a real host, so an empty host sets up no pacing
    // either.
    QVERIFY(probes->findChildren<QTimer*>().isEmpty());
    QVERIFY(probes->latencyHost().isEmpty());
    QCOMPARE(probes->latencyMs(), -1);
}

void TestLatencyProbes::requestWhileRunningIsDropped()
{
    Gate gate;
    const QJsonObject profile = server("203.0.113.7");
    std::unique_ptr<LatencyProbes> probes(probesFor(gate, &profile));
    QSignalSpy done(probes.get(), &LatencyProbes::latencyProbed);
    probes->probeLatency();
    QVERIFY(probes->latencyRunning());
    probes->probeLatency();
    // The timer's path meets the same guard as a direct request: both calls are dropped and not
    // queued for later.
    probes->latencyTick();
    gate.answer = 42;
    gate.open.release();
    QVERIFY(done.wait());
    // Only one permit was released, but calls are counted before the wait, so a second run would
    // show here even while blocked.
    QCOMPARE(gate.calls.loadRelaxed(), 1);
    QCOMPARE(gate.lastHost, "203.0.113.7");
    QCOMPARE(gate.lastPort, 443);
    QCOMPARE(probes->latencyMs(), 42);
}

void TestLatencyProbes::pacedByTheTimerOnly()
{
    HealthFixture::FixedClock clock;
    Gate gate;
    const QJsonObject profile = server("203.0.113.7");
    std::unique_ptr<LatencyProbes> probes(probesFor(gate, &profile));
    QSignalSpy done(probes.get(), &LatencyProbes::latencyProbed);
    gate.answer = 30;
    // Released ahead of the probe, so the run answers 30 without being held.
    gate.open.release();
    probes->probeLatency();
    QVERIFY(done.wait());
    QCOMPARE(probes->latencyOkAt(), clock.now);
    const QList<QTimer*> timers = probes->findChildren<QTimer*>();
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers[0]->isActive());
    QCOMPARE(timers[0]->interval(), 10000);
    // The completion's refresh and later status answers ask again: no run until the timer.
    probes->probeLatency();
    probes->probeLatency();
    QVERIFY(!probes->latencyRunning());
    QCOMPARE(gate.calls.loadRelaxed(), 1);
    gate.answer = -1;
    gate.open.release();
    // Calls the timer's slot directly and so spares the test the 10 s wait. Unlike probeLatency, a
    // tick starts a run for the same host again.
    probes->latencyTick();
    QVERIFY(done.wait());
    QCOMPARE(gate.calls.loadRelaxed(), 2);
    // A failure keeps the last success time, as the failover test needs.
    QCOMPARE(probes->latencyMs(), -1);
    // The latest value turns to -1 while the time of the earlier success stays, so a failover can
    // tell how long the server has been silent.
    QCOMPARE(probes->currentProbe().lastSuccess, clock.now);
    QCOMPARE(probes->currentProbe().host, "203.0.113.7");
}

void TestLatencyProbes::serverSwitchStartsAtOnce()
{
    HealthFixture::FixedClock clock;
    Gate gate;
    QJsonObject profile = server("203.0.113.7");
    std::unique_ptr<LatencyProbes> probes(probesFor(gate, &profile));
    QSignalSpy done(probes.get(), &LatencyProbes::latencyProbed);
    gate.answer = 30;
    gate.open.release();
    probes->probeLatency();
    QVERIFY(done.wait());
    // Replaces the profile that the probes read through their pointer. The host becomes
    // vpn.example, as xrayServerAddress wins over the IPv4 address.
    profile = {
        {"serverIpv4AddrIn", "203.0.113.8"}, {"xrayServerAddress", "vpn.example"}, {"xrayServerPort", 443}};
    probes->probeLatency();
    // The 10 s pause after the first run still holds, yet the new host starts a run at once.
    QVERIFY(probes->latencyRunning());
    QCOMPARE(probes->latencyHost(), "vpn.example");
    // The 30 ms and the success time belonged to the previous server, so both are cleared before
    // the new one has answered.
    QCOMPARE(probes->latencyMs(), -1);
    QVERIFY(!probes->latencyOkAt().isValid());
    gate.answer = -1;
    gate.open.release();
    QVERIFY(done.wait());
    QCOMPARE(gate.lastHost, "vpn.example");
    QCOMPARE(gate.lastPort, 0); // not an Xray profile: ICMP alone
    QVERIFY(!probes->latencyOkAt().isValid());
}

void TestLatencyProbes::serversMapReplaced()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.json"), b = dir.filePath("b.json"), bad = dir.filePath("bad.json");
    auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write(
        a,
        QJsonDocument(QJsonObject{{"protocol", "wireguard"}, {"serverIpv4AddrIn", "203.0.113.1"}}).toJson());
    write(b, QJsonDocument(server("203.0.113.2")).toJson());
    write(bad, "not json");
    QStringList files{a, b, bad};
    QList<ServerProbeTarget> seen;
    QSemaphore gate;
    LatencyProbes::Measures m;
    // Stands in for the network: a target with a host answers 5, one without answers -1. It notes
    // the targets before it waits, and the test reads them after the signal.
    m.servers = [&](const QList<ServerProbeTarget>& targets, const ServerLatencyReport&) {
        seen = targets;
        gate.acquire();
        QMap<QString, int> out;
        for (const ServerProbeTarget& t : targets)
            out.insert(t.path, t.host.isEmpty() ? -1 : 5);
        return out;
    };
    LatencyProbes probes({[] { return QJsonObject(); }, [&] { return files; }, {}}, m, nullptr);
    QSignalSpy done(&probes, &LatencyProbes::serversLatencyProbed);
    probes.probeServersLatency();
    probes.probeServersLatency(); // dropped: the map stays as it was
    QVERIFY(probes.serverLatency().isEmpty());
    gate.release();
    QVERIFY(done.wait());
    QCOMPARE(seen.size(), 3);
    QVERIFY(seen[0].udp);
    QCOMPARE(seen[1].port, 443);
    QVERIFY(!seen[1].udp);
    // A file that cannot be parsed still gives a target, with an empty host. Its path therefore
    // appears in the map with -1 and does not go missing.
    QVERIFY(seen[2].host.isEmpty());
    QCOMPARE(probes.serverLatency(), (QMap<QString, int>{{a, 5}, {b, 5}, {bad, -1}}));
    files.clear();
    // Lets the second run through before it starts.
    gate.release();
    probes.probeServersLatency();
    QVERIFY(done.wait());
    // The result replaces the whole map, so servers whose files are gone do not linger.
    QVERIFY(probes.serverLatency().isEmpty());
    // Three requests but two signals, since the one made during the first run was dropped.
    QCOMPARE(done.size(), 2);
}

// Each server's result is told while the run goes on; the map the failover
// reads stays the last finished run's until this one ends.
void TestLatencyProbes::serverResultsAsTheyCome()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.json"), b = dir.filePath("b.json"), c = dir.filePath("c.json");
    QSemaphore gate;
    bool reportOnly = true;
    LatencyProbes::Measures m;
    m.servers = [&](const QList<ServerProbeTarget>&, const ServerLatencyReport& report) {
        if (reportOnly) {
            // Reported before the gate, so the test can look at the state in the middle of a run,
            // with one server known and the other still open.
            report(a, 5);
            gate.acquire();
            report(b, -1);
            return QMap<QString, int>{{a, 5}, {b, -1}};
        }
        // A measure that only returns its map: its results come at the end, the map wins.
        report(a, 9);
        // Differs from the report on purpose: a was told as 9 but ends as 8, c was never told, and
        // b is absent.
        return QMap<QString, int>{{a, 8}, {c, 3}};
    };
    LatencyProbes probes({[] { return QJsonObject(); }, [&] { return QStringList{a, b}; }, {}}, m, nullptr);
    QSignalSpy one(&probes, &LatencyProbes::serverLatencyMeasured);
    QSignalSpy done(&probes, &LatencyProbes::serversLatencyProbed);
    probes.probeServersLatency();
    QTRY_COMPARE(one.size(), 1);
    QCOMPARE(one.at(0), (QVariantList{a, 5}));
    // The first result has been told, but the map is filled only when the run ends.
    QVERIFY(probes.serverLatency().isEmpty());
    QVERIFY(done.isEmpty() && probes.serversRunning());
    gate.release();
    QVERIFY(done.wait());
    // The final map repeats both reported values, and no server is told a second time for it.
    QCOMPARE(one.size(), 2);
    QCOMPARE(one.at(1), (QVariantList{b, -1}));
    QCOMPARE(probes.serverLatency(), (QMap<QString, int>{{a, 5}, {b, -1}}));
    // Changed between runs, when no measurement is reading it.
    reportOnly = false;
    one.clear();
    probes.probeServersLatency();
    QVERIFY(done.wait());
    // a with 9 from the report, then at the end a with 8 because the map disagrees, and c with 3
    // because it had not been told.
    QCOMPARE(one.size(), 3);
    QCOMPARE(one.at(0), (QVariantList{a, 9}));
    QCOMPARE(probes.serverLatency(), (QMap<QString, int>{{a, 8}, {c, 3}}));
}

void TestLatencyProbes::servicesAndTheirPacing()
{
    QAtomicInt runs;
    LatencyProbes::Measures m;
    m.services = [&](const QList<ServiceProbeTarget>& targets) {
        runs.ref();
        QList<int> out;
        for (const ServiceProbeTarget& t : targets)
            out.append(t.port == 443 ? 20 : -1);
        return out;
    };
    const QList<ServiceProbeTarget> targets{{"www.google.com", 443}, {"1.1.1.1", 80}};
    LatencyProbes probes({[] { return QJsonObject(); }, {}, [&] { return targets; }}, m, nullptr);
    QSignalSpy done(&probes, &LatencyProbes::servicesProbed);
    probes.probeServices();
    QVERIFY(done.wait());
    QCOMPARE(done.first().first().value<QList<int>>(), (QList<int>{20, -1}));
    // A single probe does not start the pacing; startServicePacing has to be called for that.
    QVERIFY(!probes.servicePacing());
    probes.startServicePacing();
    QVERIFY(probes.servicePacing());
    QTimer* timer = nullptr;
    // The object may own more than one timer, so the pacing one is found by its being active.
    for (QTimer* t : probes.findChildren<QTimer*>()) {
        if (t->isActive()) timer = t;
    }
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 10000);
    // start(1) also changes the interval, so ticks keep coming every millisecond until the pacing
    // is stopped. That is why the count below is only a lower bound.
    timer->start(1); // one tick now instead of in 10 s
    QVERIFY(done.wait());
    QVERIFY(runs.loadRelaxed() >= 2);
    probes.stopServicePacing();
    QVERIFY(!probes.servicePacing());
    // A tick may have started one more run, which counts in `runs`.
    QTRY_VERIFY(!probes.servicesRunning());
}

// Qt's raster engine spreads a large gradient fill over the global thread pool
// and waits for it: a run waiting there for its reply held up every such paint
// while it took the pool's last thread, as on a machine with one core.
void TestLatencyProbes::runsLeaveTheGlobalPoolFree()
{
    QThreadPool* global = QThreadPool::globalInstance();
    // Reads the old limit when the guard is made, before the next line changes it, and restores it
    // on every way out, a failed check included.
    const auto restore =
        qScopeGuard([global, threads = global->maxThreadCount()] { global->setMaxThreadCount(threads); });
    // With a single thread, one waiting run would be enough to use up the global pool.
    global->setMaxThreadCount(1);
    Gate gate;
    const QJsonObject profile = server("203.0.113.7");
    std::unique_ptr<LatencyProbes> probes(probesFor(gate, &profile));
    QSignalSpy done(probes.get(), &LatencyProbes::latencyProbed);
    probes->probeLatency();
    // The run has to be inside its measurement before the painting starts, or the two might not
    // overlap and the test would prove nothing.
    QTRY_COMPARE(gate.calls.loadRelaxed(), 1);
    // Should the paint wait for the run, the watchdog lets the run answer.
    QSemaphore painted;
    QAtomicInt watchdogOpened;
    std::thread watchdog([&] {
        // Ends quietly if the paint finishes within 20 s. Otherwise it opens the gate, so that a
        // blocked paint can go on and the test fails with a message and does not hang.
        if (painted.tryAcquire(1, 20000)) return;
        watchdogOpened.storeRelaxed(1);
        gate.open.release();
    });
    // Large enough for the raster engine to consider splitting the fill among threads; a small
    // image would be painted on this thread alone.
    QImage image(400, 800, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        QRadialGradient light(QPointF(200, 120), 420);
        light.setColorAt(0, QColor(255, 255, 255, 40));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(image.rect(), light);
    }
    painted.release();
    // Joined before any check can leave the function, since destroying a std::thread that is still
    // joinable ends the program.
    watchdog.join();
    QVERIFY2(!watchdogOpened.loadRelaxed(), "the paint waited for the probe's run");
    // The run has been held through the whole paint and is let go only now, so 12 shows that it
    // also finishes normally.
    gate.answer = 12;
    gate.open.release();
    QVERIFY(done.wait());
    QCOMPARE(probes->latencyMs(), 12);
}

QTEST_GUILESS_MAIN(TestLatencyProbes)
#include "test-latency-probes.moc"
