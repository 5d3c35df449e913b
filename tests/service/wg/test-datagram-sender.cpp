/*
 * Checks a sender that takes datagrams from the caller and hands them to a callback, on a thread
 * of its own between start and stop, or inside the call while it is not running. Tests that need a
 * filling queue hold the callback on an atomic flag, which fixes how many datagrams are in hand
 * and how many wait. Results from the sender's thread sit under a mutex or in atomics and are
 * polled for, because a post returns before its datagram is sent.
 */
#include "service/wg/datagram-sender.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

class TestDatagramSender : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrderOnItsThread();
    void sendsAtOnceWhenNotRunning();
    void fullQueueDropsAfterTheWait();
    void takesWhatQueuedUpAtOnce();
    void swappedBatchKeepsOrderAndDropsPastRoom();
};

void TestDatagramSender::keepsOrderOnItsThread()
{
    // The callback uses these three from the other thread, so they are declared before the sender
    // and outlive it.
    std::mutex m;
    std::vector<int> seen;
    std::thread::id sentOn;
    DatagramSender sender(
        [&](const uint8_t* data, size_t len) {
            std::lock_guard<std::mutex> lock(m);
            // The first byte tells which length belongs to the datagram: i = 199 is sent with 199
            // % 7 + 1 = 4 bytes. A mismatch leaves only the lambda, so the datagram is missing
            // from seen and the wait below fails too.
            QCOMPARE(len, size_t(data[0] % 7 + 1));
            seen.push_back(data[0]);
            sentOn = std::this_thread::get_id();
        },
        8);
    sender.start();
    QVERIFY(sender.running());
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> d(size_t(i % 7 + 1), uint8_t(i));
        // The queue holds 8, so most posts may have to wait for room. The buffer dies at the end
        // of the turn, so the sender cannot go on pointing at it.
        QVERIFY(sender.post(d.data(), d.size(), 1000));
    }
    // The sender's thread may still be adding while this polls, so each look takes the lock.
    QTRY_COMPARE(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            return seen.size();
        }(),
        size_t(200));
    for (int i = 0; i < 200; ++i)
        QCOMPARE(seen[size_t(i)], i);
    QVERIFY(sentOn != std::this_thread::get_id());
    sender.stop();
    QVERIFY(!sender.running());
}

void TestDatagramSender::sendsAtOnceWhenNotRunning()
{
    int sent = 0;
    DatagramSender sender([&](const uint8_t*, size_t) { ++sent; });
    const uint8_t d[3] = {1, 2, 3};
    QVERIFY(sender.post(d, 3, 0));
    // The callback ran inside post on this thread, so a plain int can be read right away.
    QCOMPARE(sent, 1);
    sender.start();
    sender.stop(); // a stopped sender sends at once again
    QVERIFY(sender.post(d, 3, 0));
    QCOMPARE(sent, 2);
}

void TestDatagramSender::fullQueueDropsAfterTheWait()
{
    std::atomic<bool> release{false}, inHands{false};
    std::atomic<int> sent{0};
    DatagramSender sender(
        [&](const uint8_t*, size_t) {
            // Set before the spin, so the test knows that this datagram has left the queue.
            inHands = true;
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++sent;
        },
        2);
    // A failed check returns from the test early. The guard is declared after the sender, so it
    // runs before the sender is destroyed and frees a callback that would otherwise spin forever.
    auto unblock = qScopeGuard([&] { release = true; });
    sender.start();
    const uint8_t d[1] = {0};
    // One in the sender's hands, two in the queue, the fourth finds no room.
    QVERIFY(sender.post(d, 1, 100));
    // Until the first datagram is taken it fills one of the two places, and the third post could
    // find the queue full.
    QTRY_VERIFY(inHands.load());
    QVERIFY(sender.post(d, 1, 100));
    QVERIFY(sender.post(d, 1, 100));
    QVERIFY(!sender.post(d, 1, 20));
    release = true;
    // Three and not four: the post that returned false left nothing behind in the queue.
    QTRY_COMPARE(sent.load(), 3);
    sender.stop();
}

// Datagrams that queue while a send is in the kernel leave together, in order.
void TestDatagramSender::takesWhatQueuedUpAtOnce()
{
    std::atomic<bool> release{false}, inHands{false};
    std::mutex m;
    std::vector<std::vector<int>> calls;
    DatagramSender sender(DatagramSender::SendBatch([&](const std::vector<uint8_t>* datagrams, size_t count) {
                              inHands = true;
                              while (!release.load())
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              std::lock_guard<std::mutex> lock(m);
                              calls.emplace_back();
                              for (size_t i = 0; i < count; ++i)
                                  calls.back().push_back(datagrams[i][0]);
                          }),
                          16);
    auto unblock = qScopeGuard([&] { release = true; });
    sender.start();
    const uint8_t first[1] = {0};
    QVERIFY(sender.post(first, 1, 100));
    QTRY_VERIFY(inHands.load());
    // The address of the loop variable is posted each time, so the five values arrive intact only
    // if the byte is copied before post returns.
    for (uint8_t i = 1; i <= 5; ++i)
        QVERIFY(sender.post(&i, 1, 100));
    release = true;
    QTRY_COMPARE(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            return calls.size();
        }(),
        size_t(2));
    QCOMPARE(calls[0], std::vector<int>{0});
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(calls[1], (std::vector<int>{1, 2, 3, 4, 5}));
    sender.stop();
}

// A batch handed over by swapping: each goes in its turn, the caller gets
// spare buffers back, and with the sender held what finds no room counts as dropped.
void TestDatagramSender::swappedBatchKeepsOrderAndDropsPastRoom()
{
    std::atomic<bool> release{false}, inHands{false};
    std::mutex m;
    std::vector<std::vector<uint8_t>> got;
    DatagramSender sender(DatagramSender::SendBatch([&](const std::vector<uint8_t>* datagrams, size_t count) {
                              inHands = true;
                              while (!release.load())
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              std::lock_guard<std::mutex> lock(m);
                              for (size_t i = 0; i < count; ++i)
                                  got.push_back(datagrams[i]);
                          }),
                          4);
    auto unblock = qScopeGuard([&] { release = true; });
    std::vector<std::vector<uint8_t>> own;
    // Sizes run from 100 to 106, so a buffer that was swapped away can be told from the one that
    // was there before.
    for (uint8_t i = 0; i < 7; ++i)
        own.push_back(std::vector<uint8_t>(100 + i, i));
    std::vector<std::vector<uint8_t>*> batch;
    for (auto& d : own)
        batch.push_back(&d);
    // Not running: sent at once, nothing swapped.
    release = true;
    // The flag had to be set first: the callback runs inside this call and would otherwise spin on
    // the only thread that could release it. The result is the number dropped.
    QCOMPARE(sender.postSwapping(batch.data(), 1, 0), size_t(0));
    QCOMPARE(own[0].size(), size_t(100));
    QCOMPARE(got.size(), size_t(1));
    got.clear();
    release = false;
    // The direct send above left this true, and the wait below would pass before the thread had
    // taken anything.
    inHands = false;
    sender.start();
    // The first in the sender's hands, four in the ring, the last two find no room.
    QCOMPARE(sender.postSwapping(batch.data(), 1, 100), size_t(0));
    QTRY_VERIFY(inHands.load());
    // Six are offered to a ring of four: indexes 1 to 4 go in, 5 and 6 are dropped after the wait,
    // hence 2.
    QCOMPARE(sender.postSwapping(batch.data() + 1, 6, 20), size_t(2));
    for (int i = 0; i < 5; ++i)
        QVERIFY(own[i].size() != size_t(100 + i)); // a spare came back
    release = true;
    QTRY_COMPARE(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            return got.size();
        }(),
        size_t(5));
    // Compared with freshly built vectors, because the buffers in own were swapped for spares.
    for (uint8_t i = 0; i < 5; ++i)
        QCOMPARE(got[i], std::vector<uint8_t>(100 + i, i));
    sender.stop();
}

QTEST_GUILESS_MAIN(TestDatagramSender)
#include "test-datagram-sender.moc"
