// The packet pump's handshake leash: the rebind schedules, the roll-back when
// the leash runs out, the hold while the local network is gone, and what a
// returning session or network does to them.
#include "service/wg/awg-leash.h"

#include <QTest>

Q_DECLARE_METATYPE(AwgLeashState)
Q_DECLARE_METATYPE(AwgLeashInput)
Q_DECLARE_METATYPE(AwgLeashStep::End)

namespace {

using End = AwgLeashStep::End;

// What a row expects besides the end: the actions, and the state after.
struct Expected
{
    QString actions; // "lapsed", "resumed", "back", "rebind", blank separated
    AwgLeashState next;
};

AwgLeashState state(qint64 leashStart, qint32 rebinds = 0, qint64 netDownSince = 0, bool sawSession = false)
{
    return AwgLeashState{leashStart, netDownSince, rebinds, sawSession};
}

// Without a session, unless `session`; a session existed before unless `fresh`.
AwgLeashInput pass(qint64 now, bool network, bool fast = false, bool session = false, bool fresh = false)
{
    return AwgLeashInput{now, session, !fresh, network, fast};
}

QString actionsOf(const AwgLeashStep& s)
{
    QStringList a;
    if (s.restartLapsed) a << "lapsed";
    if (s.sessionResumed) a << "resumed";
    if (s.networkBack) a << "back";
    if (s.rebind) a << "rebind";
    return a.join(' ');
}

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestAwgLeash : public QObject
{
    Q_OBJECT
private slots:
    void decide_data();
    void decide();
};

void TestAwgLeash::decide_data()
{
    QTest::addColumn<AwgLeashState>("before");
    QTest::addColumn<AwgLeashInput>("in");
    QTest::addColumn<End>("end");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("session") << state(0) << pass(20000, true, false, true) << End::Keep
                             << Expected{"", state(0, 0, 0, true)};
    QTest::newRow("session ends a hold") << state(0, 0, 5000) << pass(20000, false, false, true) << End::Keep
                                         << Expected{"resumed", state(0, 0, 0, true)};
    QTest::newRow("lapsed session: fresh leash")
        << state(0, 2, 0, true) << pass(100000, true) << End::Keep << Expected{"lapsed", state(100000)};
    QTest::newRow("before the first rebind")
        << state(0) << pass(3999, true) << End::Keep << Expected{"", state(0)};
    QTest::newRow("first rebind at 4 s")
        << state(0) << pass(4000, true) << End::Keep << Expected{"rebind", state(0, 1)};
    QTest::newRow("second waits for 8 s")
        << state(0, 1) << pass(7999, true) << End::Keep << Expected{"", state(0, 1)};
    QTest::newRow("second at 8 s") << state(0, 1) << pass(8000, true) << End::Keep
                                   << Expected{"rebind", state(0, 2)};
    QTest::newRow("late pass: one rebind")
        << state(0, 0) << pass(13000, true) << End::Keep << Expected{"rebind", state(0, 1)};
    QTest::newRow("schedule used up")
        << state(0, 3) << pass(14000, true) << End::Keep << Expected{"", state(0, 3)};
    QTest::newRow("no rebind without network")
        << state(0) << pass(4000, false) << End::Keep << Expected{"", state(0)};
    QTest::newRow("leash of 15 s holds at 15 s")
        << state(0, 3) << pass(15000, true) << End::Keep << Expected{"", state(0, 3)};
    QTest::newRow("past the leash") << state(0, 3) << pass(15001, true) << End::RollBackNoHandshake
                                    << Expected{"", state(0, 3)};
    QTest::newRow("fast: rebind at 3 s")
        << state(0) << pass(3000, true, true) << End::Keep << Expected{"rebind", state(0, 1)};
    QTest::newRow("fast: schedule of two")
        << state(0, 2) << pass(7000, true, true) << End::Keep << Expected{"", state(0, 2)};
    QTest::newRow("fast: past 8 s") << state(0, 2) << pass(8001, true, true) << End::RollBackNoHandshake
                                    << Expected{"", state(0, 2)};
    QTest::newRow("never a session, no network") << state(0) << pass(15001, false, false, false, true)
                                                 << End::RollBackNoHandshake << Expected{"", state(0)};
    QTest::newRow("network gone: hold")
        << state(0, 3) << pass(15001, false) << End::HoldStarted << Expected{"", state(15001, 3, 15001)};
    QTest::newRow("held: leash renewed")
        << state(0, 3, 1000) << pass(15001, false) << End::Keep << Expected{"", state(15001, 3, 1000)};
    QTest::newRow("held at the limit")
        << state(585999, 0, 1000) << pass(601000, false) << End::Keep << Expected{"", state(601000, 0, 1000)};
    QTest::newRow("held past the limit") << state(586000, 0, 1000) << pass(601001, false)
                                         << End::RollBackNoNetwork << Expected{"", state(586000, 0, 1000)};
    QTest::newRow("network back while held")
        << state(10000, 2, 1000) << pass(31000, true) << End::Keep << Expected{"back", state(31000)};
}

void TestAwgLeash::decide()
{
    QFETCH(AwgLeashState, before);
    QFETCH(AwgLeashInput, in);
    QFETCH(End, end);
    QFETCH(Expected, expected);
    const AwgTimings timings;
    const AwgLeashStep step = decideLeash(before, in, timings);
    QCOMPARE(actionsOf(step), expected.actions);
    QCOMPARE(int(step.end), int(end));
    QCOMPARE(step.next.leashStart, expected.next.leashStart);
    QCOMPARE(step.next.netDownSince, expected.next.netDownSince);
    QCOMPARE(step.next.flowRebinds, expected.next.flowRebinds);
    QCOMPARE(step.next.sawSession, expected.next.sawSession);
    if (step.networkBack) QCOMPARE(step.heldForMs, in.now - before.netDownSince);
    if (!in.session) QCOMPARE(step.leashSeconds, in.fast ? 8 : 15);
}

QTEST_GUILESS_MAIN(TestAwgLeash)
#include "test-awg-leash.moc"
