// RouteMonitor with a fake notice source: when its check runs, what a refused
// subscription does, and that a stop leaves no thread or subscription behind.
#include "service/net/route-monitor.h"

#include "platform/socket-address.h"
#include "service/net/fake-route-notices.h"

#include <QMutex>
#include <QTest>

#include <atomic>

using OrvoPlatform::FamilyV4;
using OrvoPlatform::FamilyV6;

// Drives a RouteMonitor through a fake notice source, so that route changes and refused
// subscriptions come from the test and not from the machine. Each case gets its monitor from
// make(), which needs the fresh control that init() has just created. The callbacks handed to
// start() only count checks and collect log lines; the count is atomic and the lines sit behind a
// mutex because the monitor may call them from its own thread. For the same reason the cases poll
// for a higher count with a timeout and don't expect it at once.
class TestRouteMonitor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void checkRunsAtStartAndOnNotices();
    void intervalWakesWithoutNotices();
    void refusedSubscription_data();
    void refusedSubscription();
    void secondStartKeepsFirstCheck();
    void stopEndsEverything();

private:
    RouteMonitor* make(int intervalMs = RouteMonitor::kCheckIntervalMs);
    // Shared with the fake that the monitor takes over, so the test can still notify, refuse and
    // query subscriptions after that.
    std::shared_ptr<FakeRouteNotices::Control> control;
    std::unique_ptr<RouteMonitor> monitor;
    std::atomic<int> checks{0};
    QMutex linesMutex;
    QStringList lines;
    std::function<void()> countCheck = [this] { ++checks; };
    std::function<void(const QString&)> log = [this](const QString& line) {
        QMutexLocker lock(&linesMutex);
        lines << line;
    };
};

RouteMonitor* TestRouteMonitor::make(int intervalMs)
{
    // Assigning destroys the monitor made before, so a case has one at a time; it has to start the
    // new one itself.
    monitor = std::make_unique<RouteMonitor>(std::make_unique<FakeRouteNotices>(control), intervalMs);
    return monitor.get();
}

void TestRouteMonitor::init()
{
    // The old monitor has to go first: its callbacks still write to the count and the lines, and
    // both are reset below, the lines without the lock.
    monitor.reset();
    control = std::make_shared<FakeRouteNotices::Control>();
    checks = 0;
    lines.clear();
}

void TestRouteMonitor::checkRunsAtStartAndOnNotices()
{
    QString error;
    QVERIFY2(make()->start(countCheck, log, &error), qPrintable(error));
    QVERIFY(monitor->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(checks.load() >= 1, 2000); // the first notices come at once
    for (const quint16 family : {quint16(FamilyV4), quint16(FamilyV6)}) {
        QTRY_VERIFY_WITH_TIMEOUT(monitor->isRunning(), 100);
        // Taken before the notice, so that a check which the notice wakes makes the count larger.
        const int before = checks.load();
        QVERIFY(control->notify(family));
        QTRY_VERIFY_WITH_TIMEOUT(checks.load() > before, 2000);
    }
    QVERIFY(lines.isEmpty());
}

void TestRouteMonitor::intervalWakesWithoutNotices()
{
    // No notice is sent here. With 20 ms between wakes, four checks need well under a tenth of a
    // second, so the 2000 ms limit leaves room for a slow machine.
    QVERIFY(make(20)->start(countCheck, log, nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(checks.load() >= 4, 2000);
}

void TestRouteMonitor::refusedSubscription_data()
{
    QTest::addColumn<quint16>("family");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("log");
    // The families differ: a refused IPv4 subscription makes start() fail with an error and no log
    // line, while a refused IPv6 one lets it succeed and leaves just a warning.
    QTest::newRow("IPv4: no monitor")
        << quint16(FamilyV4) << false << "NotifyRouteChange2 failed (error 5)" << QStringList{};
    QTest::newRow("IPv6: a warning") << quint16(FamilyV6) << true << ""
                                     << QStringList{"warning: NotifyRouteChange2(AF_INET6) failed (error 5)"};
}

void TestRouteMonitor::refusedSubscription()
{
    QFETCH(quint16, family);
    QFETCH(bool, started);
    QFETCH(QString, error);
    QFETCH(QStringList, log);
    control->refuse(family, 5);
    QString got;
    // The column fetched above is also called log and hides the member, hence this->log.
    QCOMPARE(make()->start(countCheck, this->log, &got), started);
    QCOMPARE(got, error);
    QCOMPARE(monitor->isRunning(), started);
    QCOMPARE(lines, log);
    QCOMPARE(control->subscribed(FamilyV4), started);
    // Holds in both rows: either IPv6 itself was refused, or the failed start left no subscription
    // behind.
    QVERIFY(!control->subscribed(FamilyV6));
    QCOMPARE(monitor->stop(), started);
}

void TestRouteMonitor::secondStartKeepsFirstCheck()
{
    std::atomic<int> other{0};
    QVERIFY(make()->start(countCheck, log, nullptr));
    // A second start reports success but its callback is dropped. The lambda refers to a local
    // variable, so the monitor is stopped before that variable is read for the last time.
    QVERIFY(monitor->start([&] { ++other; }, log, nullptr));
    QVERIFY(control->notify(FamilyV4));
    QTRY_VERIFY_WITH_TIMEOUT(checks.load() >= 1, 2000);
    QVERIFY(monitor->stop());
    QCOMPARE(other.load(), 0);
}

void TestRouteMonitor::stopEndsEverything()
{
    QVERIFY(make()->start(countCheck, log, nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(checks.load() >= 1, 2000);
    QVERIFY(monitor->stop());
    QVERIFY(!monitor->isRunning());
    QVERIFY(!control->subscribed(FamilyV4));
    QVERIFY(!control->subscribed(FamilyV6));
    const int after = checks.load();
    // With no subscription left the notice reaches nobody and returns false, and a second stop()
    // returns false because nothing was running.
    QVERIFY(!control->notify(FamilyV4));
    QVERIFY(!monitor->stop());
    QCOMPARE(checks.load(), after);
    // It starts again after a stop.
    QVERIFY(monitor->start(countCheck, log, nullptr));
    QVERIFY(control->subscribed(FamilyV4));
}

QTEST_GUILESS_MAIN(TestRouteMonitor)
#include "test-route-monitor.moc"
