/*
 * Checks the three charts at two levels: the static colour and height rules with plain numbers,
 * then the pixels of each widget painted alone into an image. The widget sizes are chosen so that
 * slots come out as whole pixels, which lets the paint tests address bars and gaps by exact
 * coordinates. Those tests expect the same colours and heights that the rule tests pin down, so a
 * changed threshold shows up in both.
 */
#include "gui/widgets/chart-colours.h"
#include "gui/widgets/day-bars.h"
#include "gui/widgets/latency-trend.h"
#include "gui/widgets/sparkline.h"
#include "widget-test-support.h"

#include <QTest>

namespace {

// Labels count up from "10", so each day has a two-digit text to draw.
QList<ChartDay> days(const QList<int>& values)
{
    QList<ChartDay> out;
    for (int i = 0; i < values.size(); ++i)
        out.append({QStringLiteral("%1").arg(i + 10), values[i]});
    return out;
}

// True only if every pixel is fully transparent; a faint trace already counts as paint.
bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y))) return false;
    return true;
}

// The filled rows of column x, counted from the bottom up to the first gap.
int barRows(const QImage& image, int x, int baseline)
{
    // Only fully opaque pixels count, so a half-covered edge row ends the bar. The bound at 0
    // stops a bar that reaches the image's top.
    int rows = 0;
    while (baseline - rows >= 0 && qAlpha(image.pixel(x, baseline - rows)) == 255)
        ++rows;
    return rows;
}

const QColor kGood(0x4A, 0xDE, 0x80);
const QColor kFair(0xFA, 0xCC, 0x15);
const QColor kPoor(0xFB, 0x92, 0x3C);
const QColor kBad(0xF8, 0x71, 0x71);
const QColor kNone(0x3F, 0x3F, 0x46);

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void colours_data();
    void colours();
    void barHeights();
    void emptyChartsPaintNothing();
    void dayBlocks();
    void trendBars();
    void sparkBars();
};

void TestCharts::colours_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("uptime");
    QTest::addColumn<QColor>("trend");
    QTest::addColumn<QColor>("sample");
    // A negative value means no data to the uptime and trend colours, but a bad result to a single
    // sample.
    QTest::newRow("-1") << -1 << kNone << kNone << kBad;
    QTest::newRow("0") << 0 << kBad << kGood << kGood;
    QTest::newRow("79") << 79 << kBad << kGood << kGood;
    // The rows sit on both sides of each limit. Uptime changes at 80, 95 and 100, where higher is
    // better; the latencies change after 150 and after 300, where lower is better.
    QTest::newRow("80") << 80 << kPoor << kGood << kGood;
    QTest::newRow("94") << 94 << kPoor << kGood << kGood;
    QTest::newRow("95") << 95 << kFair << kGood << kGood;
    QTest::newRow("99") << 99 << kFair << kGood << kGood;
    QTest::newRow("100") << 100 << kGood << kGood << kGood;
    QTest::newRow("150") << 150 << kGood << kGood << kGood;
    QTest::newRow("151") << 151 << kGood << kFair << kFair;
    QTest::newRow("300") << 300 << kGood << kFair << kFair;
    QTest::newRow("301") << 301 << kGood << kPoor << kPoor;
}

void TestCharts::colours()
{
    QFETCH(int, value);
    QFETCH(QColor, uptime);
    QFETCH(QColor, trend);
    QFETCH(QColor, sample);
    QCOMPARE(uptimeColour(value), uptime);
    QCOMPARE(trendColour(value), trend);
    QCOMPARE(sampleColour(value), sample);
}

void TestCharts::barHeights()
{
    // A day without data still gets a stub of 2 px, one lower than the 3 px of a latency of 0.
    QCOMPARE(LatencyTrend::barHeight(-1), 2);
    QCOMPARE(LatencyTrend::barHeight(0), 3);
    // Heights grow in proportion up to 400, which fills the 44 px: 200 * 44 / 400 = 22. Larger
    // values stay at 44.
    QCOMPARE(LatencyTrend::barHeight(200), 22);
    QCOMPARE(LatencyTrend::barHeight(400), 44);
    QCOMPARE(LatencyTrend::barHeight(5000), 44);
    QCOMPARE(Sparkline::barHeight(0, 28), 2);
    // In a height of 28 the tallest bar is 26, so 40 * 26 / 400 = 2.6 is cut to 2, which is also
    // the least.
    QCOMPARE(Sparkline::barHeight(40, 28), 2);
    QCOMPARE(Sparkline::barHeight(200, 28), 13);
    QCOMPARE(Sparkline::barHeight(400, 28), 26);
    // A negative sample is drawn at full height, not as a stub as in the trend.
    QCOMPARE(Sparkline::barHeight(-5, 28), 26);
}

void TestCharts::emptyChartsPaintNothing()
{
    // The charts get a size but no data, so a blank image comes from the empty lists and not from
    // a lack of room.
    DayBars bars;
    bars.resize(90, 34);
    LatencyTrend trend;
    trend.resize(90, 64);
    Sparkline spark;
    spark.resize(90, 28);
    QVERIFY(blank(WidgetTest::paintAlone(&bars)));
    QVERIFY(blank(WidgetTest::paintAlone(&trend)));
    QVERIFY(blank(WidgetTest::paintAlone(&spark)));
}

void TestCharts::dayBlocks()
{
    DayBars bars;
    // 70 px for 7 days makes each slot 10 px.
    bars.resize(70, 34);
    bars.days = days({100, 99, 95, 94, 80, 79, -1});
    const QImage image = WidgetTest::paintAlone(&bars);
    const QList<QColor> expected{kGood, kFair, kFair, kPoor, kPoor, kBad, kNone};
    for (int i = 0; i < 7; ++i) {
        // Slot 10 px, block 8 x 18 from (10 i + 1, 2).
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 1, 2), expected[i]);
        // The block's last pixel: x = 10 i + 1 + 7 and y = 2 + 17. The checks after it look just
        // outside: the gap to the right, the row above and the row below.
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 8, 19), expected[i]);
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 9, 10).alpha(), 0);
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 4, 1).alpha(), 0);
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 4, 20).alpha(), 0);
    }
    // The day labels sit below, in their grey.
    bool label = false;
    // Searches only the first slot, below the blocks, for any painted pixel, so the exact shape of
    // the digits doesn't matter.
    for (int y = 22; y < 33; ++y)
        for (int x = 0; x < 10; ++x)
            label |= qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(label);
}

void TestCharts::trendBars()
{
    LatencyTrend trend;
    trend.resize(70, 64);
    trend.days = days({-1, 0, 150, 300, 301, 400, 800});
    const QImage image = WidgetTest::paintAlone(&trend);
    // Fractions are cut off: 150 * 44 / 400 = 16.5 gives 16, and 300 and 301 both give 33 although
    // their colours differ.
    const QList<int> heights{2, 3, 16, 33, 33, 44, 44};
    const QList<QColor> colours{kNone, kGood, kGood, kFair, kPoor, kPoor, kPoor};
    for (int i = 0; i < 7; ++i) {
        // Slot 10 px, bar 6 px wide from x = 10 i + 2, standing on y = 46.
        QCOMPARE(barRows(image, 10 * i + 2, 45), heights[i]);
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 2, 45), colours[i]);
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 7, 45), colours[i]);
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 8, 45).alpha(), 0);
        QCOMPARE(WidgetTest::pixelAt(image, 10 * i + 2, 46).alpha(), 0);
    }
}

void TestCharts::sparkBars()
{
    Sparkline few;
    few.resize(48, 28);
    few.samples = {-1, 0, 400};
    QImage image = WidgetTest::paintAlone(&few);
    // Fewer than 24 samples: slots of 48 / 24 = 2 px, bars 1 px, from the left.
    QCOMPARE(barRows(image, 0, 27), 26);
    // The failed sample takes the full 26 px, as tall as the 400 at x = 4; only the colour tells
    // them apart.
    QCOMPARE(WidgetTest::pixelAt(image, 0, 27), kBad);
    QCOMPARE(WidgetTest::pixelAt(image, 1, 27).alpha(), 0);
    QCOMPARE(barRows(image, 2, 27), 2);
    QCOMPARE(WidgetTest::pixelAt(image, 2, 27), kGood);
    QCOMPARE(barRows(image, 4, 27), 26);
    QCOMPARE(WidgetTest::pixelAt(image, 4, 27), kPoor);
    // The fourth slot has no sample and stays clear, as the bars are not stretched to fill the
    // width.
    QCOMPARE(WidgetTest::pixelAt(image, 6, 27).alpha(), 0);

    Sparkline many;
    many.resize(100, 28);
    // Odd columns hold 400 for 26 px, even ones 100 for 100 * 26 / 400 = 6.5, cut to 6. Neighbours
    // differ, so a bar spilling into the next column would show.
    for (int i = 0; i < 100; ++i)
        many.samples.append(i % 2 ? 400 : 100);
    image = WidgetTest::paintAlone(&many);
    // 100 samples in 100 px: every column a bar of at least a pixel.
    for (int x = 0; x < 100; ++x)
        QCOMPARE(barRows(image, x, 27), x % 2 ? 26 : 6);
}

QTEST_MAIN(TestCharts)
#include "test-charts.moc"
