// The crypto worker pool: every job of a run exactly once, the caller taking
// part, runs back to back, and a pool of none on the caller alone.
#include "service/wg/engine/crypto-workers.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

class TestCryptoWorkers : public QObject
{
    Q_OBJECT
private slots:
    void everyJobOnce_data();
    void everyJobOnce();
    void noThreadsIsTheCaller();
};

void TestCryptoWorkers::everyJobOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("three threads") << 3;
}

void TestCryptoWorkers::everyJobOnce()
{
    QFETCH(int, threads);
    OrvoWg::CryptoWorkers workers(threads);
    QCOMPARE(workers.threads(), threads);
    // Zero jobs must return without calling the lambda, and counts of 1 and 2 give a pool of three
    // fewer jobs than threads.
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(64), size_t(1000)}) {
        // The rounds share one pool and follow each other directly, so a worker still busy with an
        // earlier round would show up as a count other than 1.
        for (int round = 0; round < 200; ++round) {
            // The counters die with the round, so run may return only once no worker can still
            // touch them.
            std::vector<std::atomic<int>> runs(count);
            workers.run(count, [&](size_t i) { runs[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i)
                QCOMPARE(runs[i].load(), 1);
        }
    }
}

void TestCryptoWorkers::noThreadsIsTheCaller()
{
    OrvoWg::CryptoWorkers workers(0);
    const std::thread::id me = std::this_thread::get_id();
    // A plain bool is enough because the lambda should run on this thread alone.
    bool elsewhere = false;
    workers.run(50, [&](size_t) { elsewhere = elsewhere || std::this_thread::get_id() != me; });
    QVERIFY(!elsewhere);
    QVERIFY(OrvoWg::CryptoWorkers::suggested(3) >= 0 && OrvoWg::CryptoWorkers::suggested(3) <= 3);
}

QTEST_GUILESS_MAIN(TestCryptoWorkers)
#include "test-crypto-workers.moc"
