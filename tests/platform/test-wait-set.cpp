// The lasting wait set: every signalled slot at once, level-triggered (a wait
// clears nothing), slots replaced and emptied, readable descriptors beside
// events, a descriptor that closed while watched, and a hold that lets work
// gather without consuming it.
#include "platform/wait-event.h"
#include "platform/wait-set.h"

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using OrvoPlatform::WaitEvent;
using OrvoPlatform::WaitSet;

namespace {

std::unique_ptr<WaitEvent> manualEvent()
{
    return WaitEvent::create(WaitEvent::Reset::Manual);
}

} // namespace

class TestWaitSet : public QObject
{
    Q_OBJECT
private slots:
    void signalledSlotsAtOnce();
    void slotsReplacedAndEmptied();
    void readableDescriptor();
    void closedDescriptorReplaced();
    void holdLeavesSignalsForTheWait();
};

void TestWaitSet::signalledSlotsAtOnce()
{
    auto set = WaitSet::create();
    QVERIFY(set);
    QCOMPARE(set->wait(0), qint64(0)); // nothing watched: a timeout
    auto a = manualEvent(), b = manualEvent(), c = manualEvent();
    QVERIFY(set->watch(0, a.get()) && set->watch(5, b.get()) && set->watch(31, c.get()));
    QCOMPARE(set->wait(0), qint64(0));
    b->set();
    c->set();
    QCOMPARE(set->wait(1000), (qint64(1) << 5) | (qint64(1) << 31));
    // Level-triggered: still there until the waiter resets it.
    QCOMPARE(set->wait(0), (qint64(1) << 5) | (qint64(1) << 31));
    b->reset();
    QCOMPARE(set->wait(0), qint64(1) << 31);
    c->reset();
    QCOMPARE(set->wait(10), qint64(0));
}

void TestWaitSet::slotsReplacedAndEmptied()
{
    auto set = WaitSet::create();
    auto a = manualEvent(), b = manualEvent();
    QVERIFY(!set->watch(-1, a.get()));
    QVERIFY(!set->watch(WaitSet::kSlots, a.get()));
    QVERIFY(set->watch(2, a.get()));
    QVERIFY(set->watching(2, a.get()));
    QVERIFY(!set->watching(2, b.get()));
    QVERIFY(set->watch(2, b.get())); // in place of a
    a->set();
    QCOMPARE(set->wait(0), qint64(0));
    b->set();
    QCOMPARE(set->wait(0), qint64(1) << 2);
    QVERIFY(set->watch(2, nullptr));
    QVERIFY(set->watching(2, nullptr));
    QCOMPARE(set->wait(0), qint64(0));
    // The same event in two slots is refused by epoll: the second slot stays empty.
    QVERIFY(set->watch(3, a.get()));
    QVERIFY(!set->watch(4, a.get()));
    QVERIFY(set->watching(4, nullptr));
    QCOMPARE(set->wait(0), qint64(1) << 3);
}

void TestWaitSet::readableDescriptor()
{
    int fds[2];
    QCOMPARE(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    auto set = WaitSet::create();
    auto readable = WaitEvent::readable(fds[0]);
    auto stop = manualEvent();
    QVERIFY(set->watch(0, stop.get()) && set->watch(1, readable.get()));
    QCOMPARE(set->wait(0), qint64(0));
    QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
    QCOMPARE(set->wait(1000), qint64(1) << 1);
    stop->set();
    QCOMPARE(set->wait(0), qint64(0b11));
    char c = 0;
    QCOMPARE(::read(fds[0], &c, 1), ssize_t(1));
    QCOMPARE(set->wait(0), qint64(1));
    ::close(fds[0]);
    ::close(fds[1]);
}

// A socket replaced by a new one (a flow rebind): the new descriptor opens
// before the old one closes, and the slot takes it even if the event object
// lands at the old one's address.
void TestWaitSet::closedDescriptorReplaced()
{
    int first[2], second[2];
    QCOMPARE(::pipe2(first, O_CLOEXEC | O_NONBLOCK), 0);
    auto set = WaitSet::create();
    auto event = WaitEvent::readable(first[0]);
    QVERIFY(set->watch(1, event.get()));
    QCOMPARE(::pipe2(second, O_CLOEXEC | O_NONBLOCK), 0);
    ::close(first[0]);
    ::close(first[1]);
    event = WaitEvent::readable(second[0]);
    QVERIFY(!set->watching(1, event.get()) || second[0] != first[0]);
    QVERIFY(set->watch(1, event.get()));
    QVERIFY(set->watching(1, event.get()));
    QCOMPARE(::write(second[1], "x", 1), ssize_t(1));
    QCOMPARE(set->wait(1000), qint64(1) << 1);
    ::close(second[0]);
    ::close(second[1]);
}

// Work that arrives during a hold is all there for the wait after it.
void TestWaitSet::holdLeavesSignalsForTheWait()
{
    auto set = WaitSet::create();
    auto a = manualEvent(), b = manualEvent();
    QVERIFY(set->watch(1, a.get()) && set->watch(2, b.get()));
    WaitSet::hold(0);
    WaitSet::hold(-5); // nothing to hold: returns at once
    QCOMPARE(set->wait(0), qint64(0));
    a->set();
    WaitSet::hold(100);
    b->set();
    WaitSet::hold(100);
    QCOMPARE(set->wait(0), qint64(0b110));
}

QTEST_GUILESS_MAIN(TestWaitSet)
#include "test-wait-set.moc"
