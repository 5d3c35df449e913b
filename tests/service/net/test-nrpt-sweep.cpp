// The NRPT sweep thread against the model store in a private program-data folder.
#include "platform/models/nrpt-store.h"
#include "service/net/nrpt-client.h"
#include "service/net/nrpt-sweep.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTest>

using OrvoPlatform::NrptStore;

// startNrptSweep returns while its thread is still working, so the tests poll for the result with
// QTRY macros. Log lines arrive on that thread and pass through a list guarded by a mutex.
class TestNrptSweep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void removesWhatACrashLeft();
    void retriesWhileWmiIsAway_data();
    void retriesWhileWmiIsAway();
    void silentWithoutLog();

private:
    std::function<void(const QString&)> collector();
    QStringList lines();
    QTemporaryDir root;
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();
    // Both are shared pointers because the collector copies them: a sweep thread that outlives the
    // test object still has a valid list and mutex.
    std::shared_ptr<QStringList> collected = std::make_shared<QStringList>();
};

std::function<void(const QString&)> TestNrptSweep::collector()
{
    return [m = mutex, c = collected](const QString& line) {
        QMutexLocker lock(m.get());
        c->append(line);
    };
}

// Returns a copy made under the lock, so a test can compare it while the thread appends.
QStringList TestNrptSweep::lines()
{
    QMutexLocker lock(mutex.get());
    return *collected;
}

void TestNrptSweep::initTestCase()
{
    OrvoTest::isolateFolders(root);
}

void TestNrptSweep::init()
{
    QFile::remove(NrptStore::storePath());
    NrptStore::setFaults({});
    QMutexLocker lock(mutex.get());
    collected->clear();
}

void TestNrptSweep::removesWhatACrashLeft()
{
    // A tunnel process wrote these and died: only the file remains.
    QString error;
    for (const char* c :
         {"ORVO: all names -> the tunnel DNS", "Someone else", "ORVO: site a.example -> the local DNS"})
        QVERIFY(NrptClient().addRule({"."}, {"192.0.2.53"}, c, &error));
    // Ten attempts with a pause of 3000 ms, but the first attempt succeeds, so no pause is spent.
    startNrptSweep("ORVO:", collector(), 10, 3000);
    QTRY_COMPARE(lines(), QStringList{"DNS policy sweep: removed 2 rule(s), 0 left (attempt 1)"});
    QList<NrptRuleInfo> rules;
    QVERIFY(NrptClient().listRules(&rules, &error));
    QCOMPARE(rules.size(), 1);
    QCOMPARE(rules[0].comment, QStringLiteral("Someone else"));
}

void TestNrptSweep::retriesWhileWmiIsAway_data()
{
    QTest::addColumn<int>("failing"); // passes that cannot reach WMI; 0: none
    QTest::addColumn<bool>("leftRules");
    QTest::addColumn<QStringList>("expected");
    const QString w = "warning: DNS policy sweep could not ask WMI (attempt %1 of 3): "
                      "ConnectServer(root\\Microsoft\\Windows\\DNS) failed (0x800706BA: The RPC server is "
                      "unavailable.)";
    QTest::newRow("first pass, nothing to do") << 0 << false << QStringList{};
    // A first pass that removes nothing is silent. After a warning the summary comes even with 0
    // removed, so the log shows that the sweep got through.
    QTest::newRow("second pass, nothing removed")
        << 1 << false << QStringList{w.arg(1), "DNS policy sweep: removed 0 rule(s), 0 left (attempt 2)"};
    QTest::newRow("second pass removes")
        << 1 << true << QStringList{w.arg(1), "DNS policy sweep: removed 1 rule(s), 0 left (attempt 2)"};
    // 99 failures outlast the three attempts, so there are three warnings and no summary.
    QTest::newRow("never answers") << 99 << true << QStringList{w.arg(1), w.arg(2), w.arg(3)};
}

void TestNrptSweep::retriesWhileWmiIsAway()
{
    QFETCH(int, failing);
    QFETCH(bool, leftRules);
    QFETCH(QStringList, expected);
    QString error;
    if (leftRules) QVERIFY(NrptClient().addRule({"."}, {"192.0.2.53"}, "ORVO: x", &error));
    // Set after the rule is added, or the add would fail too. This also restarts the call counts
    // used below.
    NrptStore::setFaults(
        {.failMethod = failing ? "connect" : "", .failCode = 0x800706BAu, .failTimes = failing});
    QElapsedTimer clock;
    clock.start();
    startNrptSweep("ORVO:", collector(), 3, 100);
    if (expected.isEmpty()) {
        // An empty list would match at once, before the thread had run. Waiting for the first Get
        // shows that the pass took place, and 150 ms, longer than one pause, leaves time for an
        // unwanted line.
        QTRY_COMPARE(NrptStore::callCount("Get"), 1);
        QTest::qWait(150);
    }
    QTRY_COMPARE(lines(), expected);
    if (failing == 99) {
        QVERIFY(clock.elapsed() >= 200); // two pauses between three passes
        // Longer than two pauses, so a fourth pass would show up in the lines or in the connect
        // count.
        QTest::qWait(250);
        QCOMPARE(lines(), expected); // no summary follows
        QCOMPARE(NrptStore::callCount("connect"), 3);
    }
}

void TestNrptSweep::silentWithoutLog()
{
    QString error;
    QVERIFY(NrptClient().addRule({"."}, {"192.0.2.53"}, "ORVO: x", &error));
    // An empty log function is allowed. With no line to wait for, the emptied table is the only
    // sign that the sweep ran.
    startNrptSweep("ORVO:", {}, 3, 100);
    QList<NrptRuleInfo> rules;
    QTRY_VERIFY(NrptClient().listRules(&rules, &error) && rules.isEmpty());
}

QTEST_GUILESS_MAIN(TestNrptSweep)
#include "test-nrpt-sweep.moc"
