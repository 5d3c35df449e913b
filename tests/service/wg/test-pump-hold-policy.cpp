// When the pump pauses before its next wait: only in a steady run of busy
// passes, only after a pass that found little, never beyond the cap.
#include "service/wg/pump-hold-policy.h"

#include <QTest>

namespace {

PumpHoldTunables tunables()
{
    PumpHoldTunables t;
    t.holdUs = 50;
    t.maxHoldUs = 200;
    t.steadyPasses = 3;
    t.shortWaitUs = 1000;
    t.smallDatagrams = 4;
    t.smallPackets = 2;
    return t;
}

PumpPassSample pass(int64_t waitedUs, int datagrams, int packets)
{
    PumpPassSample p;
    p.waitedUs = waitedUs;
    p.datagrams = datagrams;
    p.packets = packets;
    return p;
}

} // namespace

class TestPumpHoldPolicy : public QObject
{
    Q_OBJECT

private slots:
    void singlePass_data()
    {
        QTest::addColumn<int>("busyBefore");
        QTest::addColumn<qint64>("waitedUs");
        QTest::addColumn<int>("datagrams");
        QTest::addColumn<int>("packets");
        QTest::addColumn<int>("busyAfter");
        QTest::addColumn<int>("holdUs");
        // A timeout or a wake with nothing to read: quiet, never a pause.
        QTest::newRow("quiet pass") << 5 << qint64(10) << 0 << 0 << 0 << 0;
        QTest::newRow("timed-out wait") << 5 << qint64(1000000) << 0 << 0 << 0 << 0;
        // Traffic after a lull starts a new run, without a pause.
        QTest::newRow("first after a lull") << 5 << qint64(5000) << 1 << 0 << 1 << 0;
        QTest::newRow("run not yet steady") << 1 << qint64(50) << 1 << 0 << 2 << 0;
        QTest::newRow("steady, one ack") << 2 << qint64(50) << 1 << 0 << 3 << 50;
        QTest::newRow("steady, one segment") << 3 << qint64(50) << 0 << 1 << 3 << 50;
        QTest::newRow("steady, small both ways") << 3 << qint64(900) << 4 << 2 << 3 << 50;
        // A pass that found a lot: more is likely waiting, no pause.
        QTest::newRow("steady, many datagrams") << 3 << qint64(50) << 5 << 0 << 3 << 0;
        QTest::newRow("steady, many segments") << 3 << qint64(50) << 0 << 3 << 3 << 0;
        QTest::newRow("wait just too long") << 3 << qint64(1001) << 1 << 0 << 1 << 0;
    }
    void singlePass()
    {
        QFETCH(int, busyBefore);
        QFETCH(qint64, waitedUs);
        QFETCH(int, datagrams);
        QFETCH(int, packets);
        QFETCH(int, busyAfter);
        QFETCH(int, holdUs);
        PumpHoldState state;
        state.busyPasses = busyBefore;
        const PumpHoldStep step = decidePumpHold(state, pass(waitedUs, datagrams, packets), tunables());
        QCOMPARE(step.next.busyPasses, busyAfter);
        QCOMPARE(step.holdUs, holdUs);
    }

    void pauseIsCapped_data()
    {
        QTest::addColumn<int>("holdUs");
        QTest::addColumn<int>("maxHoldUs");
        QTest::addColumn<int>("expected");
        QTest::newRow("off") << 0 << 200 << 0;
        QTest::newRow("within the cap") << 120 << 200 << 120;
        QTest::newRow("beyond the cap") << 5000 << 200 << 200;
        QTest::newRow("negative") << -5 << 200 << 0;
        QTest::newRow("cap of nothing") << 50 << 0 << 0;
    }
    void pauseIsCapped()
    {
        QFETCH(int, holdUs);
        QFETCH(int, maxHoldUs);
        QFETCH(int, expected);
        PumpHoldTunables t = tunables();
        t.holdUs = holdUs;
        t.maxHoldUs = maxHoldUs;
        PumpHoldState steady;
        steady.busyPasses = t.steadyPasses;
        QCOMPARE(decidePumpHold(steady, pass(10, 1, 0), t).holdUs, expected);
    }

    // A long transfer keeps pausing; one quiet pass ends it, and the next
    // run must be steady again before it pauses.
    void runOfPasses()
    {
        const PumpHoldTunables t = tunables();
        PumpHoldState state;
        QString holds;
        auto step = [&](const PumpPassSample& p) {
            const PumpHoldStep s = decidePumpHold(state, p, t);
            state = s.next;
            holds += s.holdUs > 0 ? QLatin1Char('H') : QLatin1Char('.');
        };
        for (int i = 0; i < 1000; ++i)
            step(pass(60, 2, 1));
        QCOMPARE(state.busyPasses, t.steadyPasses);
        QVERIFY(holds.endsWith(QStringLiteral("HHHH")));
        holds.clear();
        step(pass(1000000, 0, 0));
        for (int i = 0; i < 4; ++i)
            step(pass(60, 1, 0));
        QCOMPARE(holds, QStringLiteral("...HH"));
    }
};

QTEST_APPLESS_MAIN(TestPumpHoldPolicy)
#include "test-pump-hold-policy.moc"
