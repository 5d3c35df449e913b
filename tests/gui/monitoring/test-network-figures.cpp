// The network comparison page's figures: order, averages, uptime, the delta
// band against the current network, and the summary.
#include "gui/base/text-translation.h"
#include "gui/monitoring/network-figures.h"

#include "tests/gui/monitoring/health-fixtures.h"

#include <QTest>

namespace {

// Checks networkFigures() on small hand-built histories. record() makes one NetworkRecord, in
// which each average becomes a sample of 8 checks and a negative average gets zero successes
// whatever ok says. The history goes in with the id and label of the current network and a fixed
// noon, and the returned rows and summary are compared as exact text and colours. Rows are read by
// position, so the tests lean on the current network coming first and the others following by
// latest use.
NetworkRecord record(const QString& label, qint64 lastSeen, const QList<int>& avgs, int ok = 8)
{
    NetworkRecord r;
    r.label = label;
    r.lastSeen = lastSeen;
    for (int a : avgs)
        r.samples.append({lastSeen, a, a < 0 ? 0 : ok, 8});
    return r;
}

} // namespace

class TestNetworkFigures : public QObject
{
    Q_OBJECT

private slots:
    // The language switch is shared by the whole process. QTest runs cleanup() even after a failed
    // check, so Russian text set in summaries() cannot reach another test.
    void cleanup() { uiRussian = 0; }
    void delta_data();
    void delta();
    void orderAndRows();
    void failedAndEmptyRecords();
    void currentNotInHistory();
    void summaries();
};

// The rows take the band as 25 ms for a current average of 100 and as 20 ms for 40. A difference
// up to the band shows as ≈, one above it up to twice the band is orange, and more than twice is
// red: 125 gives ≈, 126 and 150 orange, 151 red. A faster network beyond the band is green.
void TestNetworkFigures::delta_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("other");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("+26 of band 25") << 100 << 126 << "+26 ms"
                                    << "#FB923C";
    QTest::newRow("+51 beyond twice") << 100 << 151 << "+51 ms"
                                      << "#F87171";
    QTest::newRow("+50 at twice") << 100 << 150 << "+50 ms"
                                  << "#FB923C";
    QTest::newRow("-26") << 100 << 74 << "-26 ms"
                         << "#4ADE80";
    QTest::newRow("within") << 100 << 80 << "≈"
                            << "#A1A1AA";
    QTest::newRow("band 25 edge") << 100 << 125 << "≈"
                                  << "#A1A1AA";
    QTest::newRow("band at least 20") << 40 << 60 << "≈"
                                      << "#A1A1AA";
    QTest::newRow("band 20 passed") << 40 << 61 << "+21 ms"
                                    << "#FB923C";
    // -1 marks a failed probe and is not a latency. Taken as a number it would give a false delta
    // of -41 ms here, so a failure on either side has to give a dash.
    QTest::newRow("other offline") << 40 << -1 << "—"
                                   << "#A1A1AA";
    QTest::newRow("current offline") << -1 << 40 << "—"
                                     << "#A1A1AA";
}

void TestNetworkFigures::delta()
{
    QFETCH(int, current);
    QFETCH(int, other);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    // One sample per record makes its average equal to the value of the data row, so the band
    // edges are hit exactly.
    const QMap<QString, NetworkRecord> history{{"eth:a", record("A", 20, {current})},
                                               {"eth:b", record("B", 10, {other})}};
    const NetworkFigures f = networkFigures(history, "eth:a", "Ethernet · a", HealthFixture::noon());
    QCOMPARE(f.rows[0].delta, "current");
    QCOMPARE(f.rows[0].deltaColour, "#FDBA74");
    QCOMPARE(f.rows[1].delta, text);
    QCOMPARE(f.rows[1].deltaColour, colour);
}

void TestNetworkFigures::orderAndRows()
{
    const qint64 seen = HealthFixture::at(0, 9, 5);
    // The current network has the oldest last use, 50, so its first place can only come from being
    // current.
    QMap<QString, NetworkRecord> history{
        {"eth:old", record("Ethernet · old", 100, {50})},
        {"eth:new", record("Ethernet · new", seen, {100, 101, -1}, 6)},
        {"wifi:Home", record("Wi-Fi · Home", 50, {400})},
    };
    const NetworkFigures f = networkFigures(history, "wifi:Home", "Wi-Fi · Home", HealthFixture::noon());
    QStringList ids;
    for (const NetworkRowFigures& r : f.rows)
        ids << r.id;
    QCOMPARE(ids, (QStringList{"wifi:Home", "eth:new", "eth:old"}));
    const NetworkRowFigures n = f.rows[1];
    // 100 and 101 average 100.5, cut to 100. The failed probe is left out; counting its -1 would
    // pull the figure down to 66.
    QCOMPARE(n.avg, 100);
    QCOMPARE(n.msText, "100 ms");
    QCOMPARE(n.msColour, "#4ADE80");
    // Failed probes stay in the samples although the average skips them.
    QCOMPARE(n.samples, (QList<int>{100, 101, -1}));
    // Uptime counts single checks, not probes: 6 + 6 + 0 successes out of 3 times 8. Counting
    // probes would give 2 of 3.
    QCOMPARE(n.uptimeText, "50% · 3"); // 12 of 24
    QCOMPARE(n.tooltip, "Last used 31.03 09:05 · 3 probes");
    QCOMPARE(n.delta, "-300 ms");
    QCOMPARE(f.rows[0].msColour, "#FB923C");
    QVERIFY(f.rows[0].current);
}

void TestNetworkFigures::failedAndEmptyRecords()
{
    // Last uses of 30 and 20 fix the dead record at row 1 and the empty one at row 2, behind the
    // current network.
    const QMap<QString, NetworkRecord> history{{"eth:dead", record("Ethernet · dead", 30, {-1, -1})},
                                               {"eth:none", record("Ethernet · none", 20, {})},
                                               {"eth:cur", record("Ethernet · cur", 10, {40})}};
    const NetworkFigures f = networkFigures(history, "eth:cur", "Ethernet · cur", HealthFixture::noon());
    const NetworkRowFigures dead = f.rows[1], none = f.rows[2];
    QCOMPARE(dead.msText, "offline");
    QCOMPARE(dead.msColour, "#F87171");
    QCOMPARE(dead.uptimeText, "0% · 2");
    QCOMPARE(dead.delta, "—");
    QCOMPARE(none.msText, "offline");
    // A record without samples has nothing to divide by and reads as 100% over 0 probes, even
    // though its latency text is offline.
    QCOMPARE(none.uptimeText, "100% · 0");
    QVERIFY(none.samples.isEmpty());
    QCOMPARE(none.delta, "—");
}

void TestNetworkFigures::currentNotInHistory()
{
    // The current id matches no record, so no row is marked and there is no average to compare
    // with. The summary still names the current label but counts the two recorded networks.
    const QMap<QString, NetworkRecord> history{{"eth:a", record("A", 20, {30})},
                                               {"eth:b", record("B", 10, {40})}};
    const NetworkFigures f = networkFigures(history, "wifi:Cafe", "Wi-Fi · Cafe", HealthFixture::noon());
    for (const NetworkRowFigures& r : f.rows) {
        QVERIFY(!r.current);
        QCOMPARE(r.delta, "—");
    }
    QCOMPARE(f.summary, "2 networks · current: Wi-Fi · Cafe");
}

void TestNetworkFigures::summaries()
{
    const QDateTime now = HealthFixture::noon();
    QCOMPARE(networkFigures({}, "", "", now).summary, "0 networks · current: detecting…");
    QVERIFY(networkFigures({}, "", "", now).rows.isEmpty());
    const QMap<QString, NetworkRecord> one{{"eth:a", record("A", 20, {30})}};
    QCOMPARE(networkFigures(one, "eth:a", "Ethernet · a", now).summary, "1 network · current: Ethernet · a");
    uiRussian = 1;
    QCOMPARE(networkFigures(one, "eth:a", "Ethernet · a", now).summary, "Сетей: 1 · текущая: Ethernet · a");
    QCOMPARE(networkFigures({}, "", "", now).summary, "Сетей: 0 · текущая: определяем…");
    // The row is matched by id, so it is marked as current even when the label is empty.
    QCOMPARE(networkFigures(one, "eth:a", "", now).rows[0].delta, "текущая");
    QVERIFY(noNetworksText().startsWith("Сетей пока нет."));
}

QTEST_GUILESS_MAIN(TestNetworkFigures)
#include "test-network-figures.moc"
