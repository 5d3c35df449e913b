// The service and network history stores: the recording rules, the limits
// on adding and on loading, damaged files, and the file format.
#include "gui/monitoring/network-history.h"
#include "gui/monitoring/service-history.h"

#include "tests/gui/monitoring/health-fixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ORVO_TEST_DATA_DIR has to be a string literal defined by the build, since it is joined to the
// path at compile time. The tests load these files and never save to them, so the fixtures stay as
// they are.
QString fixture(const char* name)
{
    return QStringLiteral(ORVO_TEST_DATA_DIR "/monitoring/") + QLatin1String(name);
}

// A file that cannot be opened gives an empty array. That is not valid JSON, so a missing file
// makes the checks on the parsed content fail instead of passing unnoticed.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // QVERIFY returns from the function it stands in, so a failure here ends the helper and not
    // the calling test. This is also why the helper returns void.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestHistoryStores : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dayCountsAndOneDrop();
    void dropTransitions_data();
    void dropTransitions();
    void limitsOnAdd();
    void limitsOnLoad();
    void oddShapesRead();
    void notJsonIsReplacedAtSave();
    void fileFormat();
    void failedSaveKeepsModel();
    void networkSamples();
    void netAverage_data();
    void netAverage();

private:
    QTemporaryDir dir;
    QString svcPath, netPath;
};

void TestHistoryStores::init()
{
    QVERIFY(dir.isValid());
    svcPath = dir.filePath("service-history.json");
    netPath = dir.filePath("network-history.json");
    // The folder is shared by all tests of the class, and init() also runs before each data row.
    // Without the removal, a row would load the history saved by the one before.
    QFile::remove(svcPath);
    QFile::remove(netPath);
}

// Four probes ten seconds apart: two succeed, so ok is 2 and the latency sum is 50 + 40 = 90 over
// 2 measurements. The two failures form a single drop, from the first failure to the next success
// 20 seconds later.
void TestHistoryStores::dayCountsAndOneDrop()
{
    HealthFixture::FixedClock clock;
    ServiceHistoryStore store(svcPath);
    int prev = -2;
    QList<qint64> times;
    for (int ms : {50, -1, -1, 40}) {
        store.record("www.google.com", prev, ms, clock.now);
        times << clock.now.toSecsSinceEpoch();
        // The store is told the previous result by its caller, so the caller has to carry it
        // along, starting at -2 for "no result yet".
        prev = ms;
        clock.now = clock.now.addSecs(10);
    }
    const ServiceHistory h = store.histories().value("www.google.com");
    QCOMPARE(h.days.size(), 1);
    QCOMPARE(h.days[0].day, "2024-03-31");
    QCOMPARE(h.days[0].total, 4);
    QCOMPARE(h.days[0].ok, 2);
    QCOMPARE(h.days[0].msSum, 90);
    QCOMPARE(h.days[0].msCount, 2);
    QCOMPARE(h.drops.size(), 1);
    QCOMPARE(h.drops[0].start, times[1]);
    QCOMPARE(h.drops[0].end, times[3]);
}

void TestHistoryStores::dropTransitions_data()
{
    // Despite its name the column also holds drops that are already closed: a value other than 0
    // is an end time.
    QTest::addColumn<QList<qint64>>("openDrops"); // ends of drops already stored (0 open)
    QTest::addColumn<int>("prev");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QList<qint64>>("ends"); // -1 for "now"
    QTest::addColumn<int>("drops");

    // Without an earlier success there is no transition, so a first result that fails opens no
    // drop.
    QTest::newRow("first result fails") << QList<qint64>{} << -2 << -1 << QList<qint64>{} << 0;
    QTest::newRow("failure after failure") << QList<qint64>{0} << -1 << -1 << QList<qint64>{0} << 1;
    // The service was down when results were last recorded. A success closes that drop even though
    // this run has no previous result.
    QTest::newRow("first success closes an old drop")
        << QList<qint64>{0} << -2 << 30 << QList<qint64>{-1} << 1;
    // One success closes one drop, the last open one in the list. The earlier one stays open.
    QTest::newRow("two open: only the later") << QList<qint64>{0, 0} << -1 << 30 << QList<qint64>{0, -1} << 2;
    // The open drop is not the last in the list here, so the search has to go back past closed
    // ones, whose ends must not be overwritten.
    QTest::newRow("closed ones stay") << QList<qint64>{0, 5} << -1 << 30 << QList<qint64>{-1, 5} << 2;
    QTest::newRow("success to failure opens") << QList<qint64>{5} << 20 << -1 << QList<qint64>{5, 0} << 2;
    // A drop is closed when the previous result was a failure or unknown. After a success an open
    // one is left alone.
    QTest::newRow("success after success") << QList<qint64>{0} << 20 << 30 << QList<qint64>{0} << 1;
}

void TestHistoryStores::dropTransitions()
{
    QFETCH(QList<qint64>, openDrops);
    QFETCH(int, prev);
    QFETCH(int, ms);
    QFETCH(QList<qint64>, ends);
    QFETCH(int, drops);
    HealthFixture::FixedClock clock;
    ServiceHistoryStore store(svcPath);
    store.load();
    for (qint64 end : openDrops)
        store.entry("h").drops.append({1000, end});
    store.record("h", prev, ms, clock.now);
    const QList<ServiceDrop> d = store.histories().value("h").drops;
    // Checked before the loop, which indexes the drops by the expected ends and would otherwise
    // run past a list that is too short.
    QCOMPARE(d.size(), drops);
    for (int i = 0; i < ends.size(); ++i)
        QCOMPARE(d[i].end, ends[i] < 0 ? clock.now.toSecsSinceEpoch() : ends[i]);
}

void TestHistoryStores::limitsOnAdd()
{
    HealthFixture::FixedClock clock;
    ServiceHistoryStore store(svcPath);
    const QDateTime start = clock.now;
    // Fifteen days starting on 31 March run to 14 April. The limit is 14, so the first day falls
    // out and the list begins on 1 April. The clock stays on the last day for the drops below.
    for (int d = 0; d < 15; ++d) {
        clock.now = start.addDays(d);
        store.record("h", 10, 10, clock.now);
    }
    QList<ServiceDay> days = store.histories().value("h").days;
    QCOMPARE(days.size(), 14);
    QCOMPARE(days.first().day, "2024-04-01");
    QCOMPARE(days.last().day, "2024-04-14");
    // Passing 10 as the previous result each time makes every call a fresh transition, so 101
    // drops are opened, one second apart. The limit of 100 removes the first, and the list then
    // starts at one second past the clock.
    for (int i = 0; i < 101; ++i)
        store.record("h", 10, -1, clock.now.addSecs(i));
    const QList<ServiceDrop> drops = store.histories().value("h").drops;
    QCOMPARE(drops.size(), 100);
    QCOMPARE(drops.first().start, clock.now.toSecsSinceEpoch() + 1);

    NetworkHistoryStore net(netPath);
    // The 241 samples have averages 0 to 240 and times 1000 to 1240. At the limit of 240 the
    // oldest goes, which leaves averages from 1 on and 1240 as the last time.
    for (int i = 0; i < 241; ++i)
        net.record("eth:192.0.2.254", "Ethernet · 192.0.2.254", false, 1000 + i, 8, 8, i);
    const QList<NetworkSample> samples = net.networks().value("eth:192.0.2.254").samples;
    QCOMPARE(samples.size(), 240);
    QCOMPARE(samples.first().avg, 1);
    QCOMPARE(samples.last().t, 1240);
}

// Loading applies the same limits as adding: 14 days, 100 drops and 240 samples. A longer file
// therefore cannot bring more into memory than recording would have kept.
void TestHistoryStores::limitsOnLoad()
{
    ServiceHistoryStore svc(fixture("service-history-long.json"));
    svc.load();
    const ServiceHistory h = svc.histories().value("www.google.com");
    QCOMPARE(h.days.size(), 14);
    QCOMPARE(h.days.first().day, "2024-03-07");
    QCOMPARE(h.days.last().msSum, 2000);
    QCOMPARE(h.drops.size(), 100);
    QCOMPARE(h.drops.first().start, 1711000000 + 20 * 60);
    NetworkHistoryStore net(fixture("network-history-long.json"));
    net.load();
    const NetworkRecord r = net.networks().value("eth:192.0.2.254");
    QCOMPARE(r.samples.size(), 240);
    QCOMPARE(r.samples.first().avg, 60);
    QCOMPARE(r.lastSeen, 1711002990);
    QCOMPARE(r.label, "Ethernet · 192.0.2.254");
}

void TestHistoryStores::oddShapesRead()
{
    ServiceHistoryStore svc(fixture("service-history-odd.json"));
    svc.load();
    // A host whose entry has the wrong type is kept with an empty history rather than dropped, so
    // "number" is among the three.
    QCOMPARE(svc.histories().size(), 3);
    QVERIFY(svc.histories().value("number").days.isEmpty());
    const ServiceHistory shapes = svc.histories().value("shapes");
    QCOMPARE(shapes.days.size(), 2);
    QVERIFY(shapes.days[0].day.isEmpty());
    // Each bad number is read as 0 by itself. The day survives, and so does its valid neighbour
    // msCount with 4.
    QCOMPARE(shapes.days[1].ok, 0);    // not a number
    QCOMPARE(shapes.days[1].total, 0); // not integral
    QCOMPARE(shapes.days[1].msSum, 0); // out of range
    QCOMPARE(shapes.days[1].msCount, 4);
    QVERIFY(shapes.drops.isEmpty());
    const QList<ServiceDrop> open = svc.histories().value("open").drops;
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[1].end, 0);
}

void TestHistoryStores::notJsonIsReplacedAtSave()
{
    HealthFixture::FixedClock clock;
    writeFile(svcPath, "{\"services\": {\"h\": [trunc");
    writeFile(netPath, "\x00\x01 not json");
    ServiceHistoryStore svc(svcPath);
    svc.load();
    // An unreadable file still counts as loaded, with no histories. The store can then record and
    // save as usual, and the save replaces the damaged content.
    QVERIFY(svc.loaded());
    QVERIFY(svc.histories().isEmpty());
    svc.record("h", -2, 25, clock.now);
    QVERIFY(svc.save());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(svcPath), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc["services"]["h"]["days"][0]["msSum"].toInt(), 25);
    NetworkHistoryStore net(netPath);
    // The network store writes its file within record(), so the result can be read back straight
    // away. The service store above needs an explicit save().
    net.record("wifi:Home", "Wi-Fi · Home", true, 100, 8, 8, 30);
    QCOMPARE(QJsonDocument::fromJson(readAll(netPath))["networks"]["wifi:Home"]["samples"][0]["avg"].toInt(),
             30);
}

void TestHistoryStores::fileFormat()
{
    ServiceHistoryStore svc(svcPath);
    svc.load();
    // Asking for an entry is enough to create it. The host is then saved with empty lists for days
    // and drops, not left out.
    svc.entry("empty.example");
    ServiceHistory& h = svc.entry("h");
    // The latency sum is larger than 32 bits can hold, the limit being 4294967295 even without a
    // sign. It has to survive in memory, in the JSON number and on reading back.
    h.days.append({"2024-03-31", 3, 4, 5000000000LL, 3});
    h.drops.append({1711882800, 0});
    QVERIFY(svc.save());
    const QByteArray text = readAll(svcPath);
    // The file is compact JSON on one line; the indented form would contain line breaks.
    QVERIFY(!text.contains('\n'));
    const QJsonObject services = QJsonDocument::fromJson(text).object().value("services").toObject();
    QCOMPARE(services.keys(), (QStringList{"empty.example", "h"}));
    QCOMPARE(services["empty.example"].toObject(),
             (QJsonObject{{"days", QJsonArray()}, {"drops", QJsonArray()}}));
    ServiceHistoryStore again(svcPath);
    again.load();
    QCOMPARE(again.histories().value("h").days[0].msSum, 5000000000LL);
    QCOMPARE(again.histories().value("h").drops[0].start, 1711882800);
}

void TestHistoryStores::failedSaveKeepsModel()
{
    // The folder cannot be made: a file stands where it should be.
    writeFile(dir.filePath("blocked"), "x");
    ServiceHistoryStore svc(dir.filePath("blocked/service-history.json"));
    svc.record("h", -2, 10, HealthFixture::noon());
    // A failed save is reported through the return value and takes nothing from memory, so the
    // recorded day is still there for a later attempt.
    QVERIFY(!svc.save());
    QCOMPARE(svc.histories().value("h").days.size(), 1);
}

void TestHistoryStores::networkSamples()
{
    NetworkHistoryStore net(netPath);
    net.record("wifi:Home", "Wi-Fi · Home", true, 100, 6, 8, 42);
    // A run in which no service answered is still a sample. It has average -1 with its total of 8,
    // and it updates the label and the last-seen time like any other.
    net.record("wifi:Home", "Wi-Fi · Дом", true, 110, 0, 8, -1);
    const NetworkRecord r = net.networks().value("wifi:Home");
    QCOMPARE(r.label, "Wi-Fi · Дом"); // the latest sample's label
    QVERIFY(r.wifi);
    QCOMPARE(r.lastSeen, 110);
    QCOMPARE(r.samples.size(), 2);
    QCOMPARE(r.samples[1].avg, -1);
    QCOMPARE(r.samples[1].total, 8);
    // There was no save() call, so finding both samples and the new label in a second store shows
    // that each record() reached the disk.
    NetworkHistoryStore again(netPath);
    again.load();
    QCOMPARE(again.networks().value("wifi:Home").samples.size(), 2);
    QCOMPARE(again.networks().value("wifi:Home").label, "Wi-Fi · Дом");
}

void TestHistoryStores::netAverage_data()
{
    QTest::addColumn<QList<int>>("avgs");
    QTest::addColumn<int>("average");
    // 201 / 2 is 100.5, and integer division cuts it to 100.
    QTest::newRow("truncates") << QList<int>{100, 101} << 100;
    QTest::newRow("failures left out") << QList<int>{-1, 50, -1} << 50;
    QTest::newRow("all failed") << QList<int>{-1, -1} << -1;
    QTest::newRow("no samples") << QList<int>{} << -1;
    // An average of 0 ms is a valid result, unlike -1. It is included, so 3 / 2 gives 1, where
    // leaving it out would give 3.
    QTest::newRow("zero counts") << QList<int>{0, 3} << 1;
}

void TestHistoryStores::netAverage()
{
    QFETCH(QList<int>, avgs);
    QFETCH(int, average);
    NetworkRecord r;
    for (int a : avgs)
        r.samples.append({0, a, 0, 8});
    QCOMPARE(r.netAverage(), average);
}

// The stores work on files and JSON alone, so a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestHistoryStores)
#include "test-history-stores.moc"
