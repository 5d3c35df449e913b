// The service health page's figures: latency thresholds and colours, the
// comparison with the baseline, uptime, and the three lines.
#include "gui/base/text-translation.h"
#include "gui/monitoring/health-figures.h"

#include <QTest>

namespace {

// Builds one service row with a fixed name and host. In lastMs, -2 means never probed and -1 a
// failed probe; a baseline of -1 means there is none yet. The ok and total counts feed only the
// uptime figures and may stay 0 elsewhere.
HealthService service(int lastMs, int baseline = -1, int ok = 0, int total = 0)
{
    HealthService s;
    s.label = "Google";
    s.host = "www.google.com";
    s.lastMs = lastMs;
    s.baseline = baseline;
    s.ok = ok;
    s.total = total;
    return s;
}

} // namespace

// Checks healthRowFigures, which turns one service into its texts and colours, and
// healthPageFigures, which sums up a list of them, along with healthNetLine. The rows sit on both
// sides of each threshold, so moving a limit by one millisecond fails a test. Texts are compared
// in English except at the end of the last test, which switches the language.
class TestHealthFigures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test and data row, also after a failed one, so the language
    // set in onAirAndNetworkLines() cannot reach another test.
    void cleanup() { uiRussian = 0; }
    void latency_data();
    void latency();
    void baseline_data();
    void baseline();
    void uptime_data();
    void uptime();
    void statusLine_data();
    void statusLine();
    void onAirAndNetworkLines();
};

void TestHealthFigures::latency_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("never probed") << -2 << "…"
                                  << "#A1A1AA";
    QTest::newRow("failed") << -1 << "offline"
                            << "#F87171";
    QTest::newRow("0") << 0 << "0 ms"
                       << "#4ADE80";
    // The limits are inclusive: 150 is still green and 300 still yellow, while one millisecond
    // more takes the next colour.
    QTest::newRow("150") << 150 << "150 ms"
                         << "#4ADE80";
    QTest::newRow("151") << 151 << "151 ms"
                         << "#FACC15";
    QTest::newRow("300") << 300 << "300 ms"
                         << "#FACC15";
    QTest::newRow("301") << 301 << "301 ms"
                         << "#FB923C";
    QTest::newRow("1234") << 1234 << "1234 ms"
                          << "#FB923C";
}

void TestHealthFigures::latency()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    const HealthRowFigures f = healthRowFigures(service(ms), false);
    QCOMPARE(f.msText, text);
    QCOMPARE(f.msCol, colour);
}

void TestHealthFigures::baseline_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("slower");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("no baseline") << 50 << -1 << true << "measuring…"
                                 << "#A1A1AA" << false << "";
    QTest::newRow("never probed, measuring") << -2 << -1 << true << "measuring…"
                                             << "#A1A1AA" << false << "";
    // For a baseline of 100 the band reaches 25 ms, its end included; inside it the baseline
    // itself is shown, not the difference.
    QTest::newRow("within the band") << 125 << 100 << true << "base 100 ms"
                                     << "#A1A1AA" << false << "Baseline 100 ms → now 125 ms";
    QTest::newRow("just slower") << 126 << 100 << true << "+26 ms"
                                 << "#FB923C" << true << "Baseline 100 ms → now 126 ms";
    // At exactly twice the band, 50 ms, the colour is still orange; the next row, one millisecond
    // slower, turns red.
    QTest::newRow("twice the band") << 150 << 100 << true << "+50 ms"
                                    << "#FB923C" << true << "Baseline 100 ms → now 150 ms";
    QTest::newRow("beyond twice") << 151 << 100 << true << "+51 ms"
                                  << "#F87171" << true << "Baseline 100 ms → now 151 ms";
    QTest::newRow("faster") << 74 << 100 << true << "-26 ms"
                            << "#4ADE80" << false << "Baseline 100 ms → now 74 ms";
    // A quarter of 40 is only 10 ms, but the band is never narrower than 20, so 60 is still within
    // it.
    QTest::newRow("band at least 20") << 60 << 40 << true << "base 40 ms"
                                      << "#A1A1AA" << false << "Baseline 40 ms → now 60 ms";
    // A failed probe has no difference to show, so the text recalls the baseline; it counts as
    // slower.
    QTest::newRow("offline") << -1 << 80 << true << "was 80 ms"
                             << "#F87171" << true << "Baseline 80 ms → now offline ms";
    // 300 against 80 would be far slower, but without recording no comparison is made; only the
    // tooltip still gives both figures.
    QTest::newRow("direct with baseline") << 300 << 80 << false << "direct"
                                          << "#A1A1AA" << false << "Baseline 80 ms → now 300 ms";
    // With a baseline present, -2 is treated like a failed probe here, though its latency text in
    // latency_data() differs from that of -1.
    QTest::newRow("never probed with baseline") << -2 << 80 << true << "was 80 ms"
                                                << "#F87171" << true << "Baseline 80 ms → now offline ms";
}

void TestHealthFigures::baseline()
{
    QFETCH(int, ms);
    QFETCH(int, base);
    QFETCH(bool, recording);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(bool, slower);
    QFETCH(QString, tooltip);
    const HealthRowFigures f = healthRowFigures(service(ms, base), recording);
    QCOMPARE(f.baseText, text);
    QCOMPARE(f.baseCol, colour);
    QCOMPARE(f.slower, slower);
    QCOMPARE(f.tooltip, tooltip);
}

void TestHealthFigures::uptime_data()
{
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    // No probes yet reads as 100%, which also avoids dividing by a total of 0.
    QTest::newRow("none yet") << 0 << 0 << "100%";
    // 5 of 8 is 62.5%, cut to 62 and not rounded to 63.
    QTest::newRow("truncates") << 5 << 8 << "62%";
    QTest::newRow("all") << 3 << 3 << "100%";
    QTest::newRow("nothing") << 0 << 4 << "0%";
}

void TestHealthFigures::uptime()
{
    QFETCH(int, ok);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(healthRowFigures(service(20, -1, ok, total), true).upText, text);
}

void TestHealthFigures::statusLine_data()
{
    QTest::addColumn<QList<int>>("baselines");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");

    // Without recording this line wins over the results, although 500 ms and a failed probe would
    // both count as slower.
    QTest::newRow("direct") << QList<int>{50, 50} << QList<int>{500, -1} << false
                            << "No tunnel — probes go direct"
                            << "#A1A1AA";
    // The slow and the failed service count as slower; the third has no baseline, so it adds to
    // the total of 3 only.
    QTest::newRow("slower") << QList<int>{50, 50, -1} << QList<int>{500, -1, 10} << true
                            << "2 of 3 services slower than baseline"
                            << "#FB923C";
    // 10 ms against 60 is faster than the band, which still counts as being at baseline.
    QTest::newRow("all at baseline") << QList<int>{50, 60} << QList<int>{55, 10} << true
                                     << "All services at baseline"
                                     << "#4ADE80";
    // One service without a baseline is enough to hold back the "all at baseline" text.
    QTest::newRow("establishing") << QList<int>{50, -1} << QList<int>{50, 50} << true
                                  << "Establishing baseline…"
                                  << "#A1A1AA";
    QTest::newRow("no services") << QList<int>{} << QList<int>{} << true << "Establishing baseline…"
                                 << "#A1A1AA";
}

void TestHealthFigures::statusLine()
{
    QFETCH(QList<int>, baselines);
    QFETCH(QList<int>, results);
    QFETCH(bool, recording);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QList<HealthService> services;
    // The two lists pair up by index, so a row needs at least as many results as baselines.
    for (int i = 0; i < baselines.size(); ++i)
        services.append(service(results[i], baselines[i]));
    const HealthPageFigures f = healthPageFigures(services, recording);
    QCOMPARE(f.baseText, text);
    QCOMPARE(f.baseColour, colour);
}

void TestHealthFigures::onAirAndNetworkLines()
{
    QList<HealthService> services{service(20, -1, 5, 8), service(20, -1, 3, 3), service(-2)};
    // The counts are pooled before dividing: 8 of 11 is 72.7%, cut to 72, where the mean of the
    // two services would be 81. The never probed one adds nothing to either count but is among the
    // 3.
    QCOMPARE(healthPageFigures(services, true).summary, "On air 72% — 3 services through the tunnel");
    QCOMPARE(healthPageFigures({}, true).summary, "On air 100% — 0 services through the tunnel");
    // Without a tunnel the line does not claim one.
    QCOMPARE(healthPageFigures(services, false).summary, "On air 72% — 3 services probed direct");
    // The empty first argument decides: the name is ignored until there is one.
    QCOMPARE(healthNetLine("", "Wi-Fi · Home"), "Network: detecting…");
    QCOMPARE(healthNetLine("wifi:Home", "Wi-Fi · Home"), "Network: Wi-Fi · Home");
    uiRussian = 1;
    QCOMPARE(healthPageFigures(services, true).summary, "На связи 72% — сервисов через туннель: 3");
    QCOMPARE(healthPageFigures(services, false).summary, "На связи 72% — сервисов, замеры напрямую: 3");
    // Rows keep the order of the services, so index 2 is the one never probed and without a
    // baseline.
    QCOMPARE(healthPageFigures(services, true).rows[2].baseText, "замер…");
    QCOMPARE(healthNetLine("", ""), "Сеть: определяем…");
    QCOMPARE(healthRowFigures(service(-1, 80), true).tooltip, "Эталон 80 ms → сейчас офлайн ms");
}

QTEST_GUILESS_MAIN(TestHealthFigures)
#include "test-health-figures.moc"
