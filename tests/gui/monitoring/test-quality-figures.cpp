// The quality dashboard's figures: the on-air percentage with one decimal
// and a point in every language, its colours, drops and networks, the server
// card, the tiles and the seven-day trend.
#include "gui/base/text-translation.h"
#include "gui/monitoring/quality-figures.h"

#include "tests/gui/monitoring/health-fixtures.h"

#include <QTest>

using HealthFixture::at;

namespace {

// Checks qualityFigures() as a plain function of its inputs and the time passed in. inputs()
// supplies the default services, a protocol label and a server name; each test adds the history,
// latency or network count it needs and compares the resulting texts, colours, tiles or trend.
// With the fixture's noon, the window runs over the seven calendar days from 25 to 31 March 2024.
QualityInputs inputs()
{
    QualityInputs in;
    in.services = defaultHealthServices();
    in.protocolLabel = "VLESS · Reality";
    in.serverDisplayName = "Server 1";
    return in;
}

} // namespace

class TestQualityFigures : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { uiRussian = 0; }
    void hero_data();
    void hero();
    void pointInRussian();
    void windowAndDrops();
    void subLine_data();
    void subLine();
    void serverCard_data();
    void serverCard();
    void tiles();
    void trendAcrossAMonth();
};

// The lower edge of each colour belongs to it: 99% is already green, 95% still yellow, 80% still
// orange and 79% red.
void TestQualityFigures::hero_data()
{
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("97 of 100") << 97 << 100 << "On air 97.0%"
                               << "#FACC15";
    QTest::newRow("99 of 100") << 99 << 100 << "On air 99.0%"
                               << "#4ADE80";
    QTest::newRow("95 of 100") << 95 << 100 << "On air 95.0%"
                               << "#FACC15";
    QTest::newRow("80 of 100") << 80 << 100 << "On air 80.0%"
                               << "#FB923C";
    QTest::newRow("79 of 100") << 79 << 100 << "On air 79.0%"
                               << "#F87171";
    QTest::newRow("2 of 3") << 2 << 3 << "On air 66.7%"
                            << "#F87171";
    // A total of zero has no percentage, so a text of its own replaces the figure.
    QTest::newRow("nothing") << 0 << 0 << "No history yet"
                             << "#A1A1AA";
}

void TestQualityFigures::hero()
{
    QFETCH(int, ok);
    QFETCH(int, total);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QualityInputs in = inputs();
    // Spread over two services and two days of the window.
    in.history["www.youtube.com"].days = {{"2024-03-26", ok / 2, total / 2, 0, 0}};
    // Subtracting the halves keeps the odd remainder: 97 of 100 becomes 48 of 50 and 49 of 50. For
    // 2 of 3 the parts are 1 of 1 and 1 of 2, so the sums give 66.7% where a mean of the daily
    // percentages would give 75.0%.
    in.history["1.1.1.1"].days = {{"2024-03-31", ok - ok / 2, total - total / 2, 0, 0}};
    const QualityFigures f = qualityFigures(in, HealthFixture::noon());
    QCOMPARE(f.hero, text);
    QCOMPARE(f.heroColour, colour);
}

void TestQualityFigures::pointInRussian()
{
    uiRussian = 1;
    // The Russian locale writes a decimal comma, so a figure formatted with the default locale
    // would fail the next comparison.
    QLocale::setDefault(QLocale(QLocale::Russian));
    QualityInputs in = inputs();
    in.history["www.youtube.com"].days = {{"2024-03-31", 97, 100, 0, 0}};
    QCOMPARE(qualityFigures(in, HealthFixture::noon()).hero, "На связи 97.0%");
    QLocale::setDefault(QLocale::c());
    QCOMPARE(qualityFigures(inputs(), HealthFixture::noon()).hero, "Истории пока нет");
}

void TestQualityFigures::windowAndDrops()
{
    QualityInputs in = inputs();
    // 24 March is one day too old. Counting its 0 of 50 would turn 10 of 10 into 10 of 60, or
    // 16.7%.
    in.history["www.youtube.com"].days = {{"2024-03-24", 0, 50, 0, 0}, {"2024-03-25", 10, 10, 0, 0}};
    // A drop belongs to the day it began. The first began one minute before the window and does
    // not count although it ended inside it; the other two count even with a zero end. With the
    // one of the next service that makes 3.
    in.history["www.youtube.com"].drops = {
        {at(-7, 23, 59), at(0, 8, 0)}, {at(-6, 23, 50), 0}, {at(0, 8, 0), 0}};
    in.history["www.google.com"].drops = {{at(-1, 8, 0), at(-1, 8, 1)}};
    // This host is not among the services, so its 90 failures must not touch the percentage.
    in.history["not.listed"].days = {{"2024-03-31", 0, 90, 0, 0}};
    const QualityFigures f = qualityFigures(in, HealthFixture::noon());
    QCOMPARE(f.hero, "On air 100.0%");
    QCOMPARE(f.sub, "7 days · 3 drops · 0 networks");
}

void TestQualityFigures::subLine_data()
{
    QTest::addColumn<int>("networks");
    QTest::addColumn<int>("russian");
    QTest::addColumn<QString>("text");
    // Only the English text changes between singular and plural; the Russian one puts the number
    // after a colon and keeps one form.
    QTest::newRow("one") << 1 << 0 << "7 days · 0 drops · 1 network";
    QTest::newRow("none") << 0 << 0 << "7 days · 0 drops · 0 networks";
    QTest::newRow("three") << 3 << 0 << "7 days · 0 drops · 3 networks";
    QTest::newRow("one ru") << 1 << 1 << "7 дней · дропов: 0 · сетей: 1";
    QTest::newRow("three ru") << 3 << 1 << "7 дней · дропов: 0 · сетей: 3";
}

void TestQualityFigures::subLine()
{
    QFETCH(int, networks);
    QFETCH(int, russian);
    QFETCH(QString, text);
    uiRussian = russian;
    QualityInputs in = inputs();
    in.networkCount = networks;
    QCOMPARE(qualityFigures(in, HealthFixture::noon()).sub, text);
}

void TestQualityFigures::serverCard_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    // -2 stands for no probe yet and -1 for a failed one. Without a probed host the card shows the
    // display name of the server instead.
    QTest::newRow("not probed") << -2 << ""
                                << "VLESS · Reality · Server 1"
                                << "…"
                                << "#A1A1AA";
    QTest::newRow("offline") << -1 << "203.0.113.4"
                             << "VLESS · Reality · 203.0.113.4"
                             << "offline"
                             << "#F87171";
    // 150 is the last green value and 151 the first yellow one; 301 is already orange.
    QTest::newRow("150") << 150 << "203.0.113.4"
                         << "VLESS · Reality · 203.0.113.4"
                         << "150 ms"
                         << "#4ADE80";
    QTest::newRow("151") << 151 << "h"
                         << "VLESS · Reality · h"
                         << "151 ms"
                         << "#FACC15";
    QTest::newRow("301") << 301 << "h"
                         << "VLESS · Reality · h"
                         << "301 ms"
                         << "#FB923C";
}

void TestQualityFigures::serverCard()
{
    QFETCH(int, latency);
    QFETCH(QString, host);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QualityInputs in = inputs();
    in.serverLatency = latency;
    in.latencyHost = host;
    const QualityFigures f = qualityFigures(in, HealthFixture::noon());
    QCOMPARE(f.serverText, label);
    QCOMPARE(f.serverMs, text);
    QCOMPARE(f.serverMsColour, colour);
}

void TestQualityFigures::tiles()
{
    QualityInputs in = inputs();
    // A result from this run decides the tile by itself: a latency is shown as it is, and -1
    // becomes the offline mark.
    in.services[0].lastMs = 120;
    in.services[1].lastMs = -1;
    in.services[2].lastMs = 301;
    // Not probed in this run: today's truncated mean, else none.
    in.history["claude.ai"].days = {{"2024-03-31", 2, 2, 299, 2}};
    // Three failed checks leave no latency to average, so the tile shows a dash and not 0.
    in.history["www.notion.so"].days = {{"2024-03-31", 0, 3, 0, 0}};
    // This history ends yesterday, and an older day does not stand in for today.
    in.history["www.instagram.com"].days = {{"2024-03-30", 1, 1, 40, 1}};
    const QList<QualityTile> t = qualityFigures(in, HealthFixture::noon()).tiles;
    QCOMPARE(t.size(), 8);
    QCOMPARE(t[0].value, "120");
    QCOMPARE(t[0].colour, "#4ADE80");
    QCOMPARE(t[1].value, "off");
    QCOMPARE(t[1].colour, "#F87171");
    QCOMPARE(t[2].colour, "#FB923C");
    // 299 over 2 is 149.5, cut to 149.
    QCOMPARE(t[3].value, "149");
    QCOMPARE(t[4].value, "—");
    QCOMPARE(t[5].value, "—");
    QCOMPARE(t[5].colour, "#A1A1AA");
    QCOMPARE(t[7].name, "Cloudflare");
    uiRussian = 1;
    QCOMPARE(qualityFigures(in, HealthFixture::noon()).tiles[1].value, "офф");
}

void TestQualityFigures::trendAcrossAMonth()
{
    QualityInputs in = inputs();
    // Half past midnight in Berlin is still 1 April in UTC, so the last label shows that local
    // dates are used. The clocks went forward on 31 March: going back 48 hours from here lands at
    // 23:30 on 30 March and would miss the 31st, so the window has to step by calendar days.
    const QDateTime now(QDate(2024, 4, 2), QTime(0, 30), QTimeZone("Europe/Berlin"));
    in.history["www.youtube.com"].days = {{"2024-03-26", 1, 1, 500, 1}, // before the window
                                          {"2024-03-27", 2, 2, 299, 2},
                                          {"2024-04-01", 2, 3, 400, 2}};
    // The days are out of order here, so they must be found by date. The 30th has only failures
    // and gives -1, the same as a day without data.
    in.history["www.google.com"].days = {{"2024-04-01", 1, 1, 101, 1}, {"2024-03-30", 0, 4, 0, 0}};
    const QList<HealthDay> trend = qualityFigures(in, now).trend;
    QStringList labels;
    QList<int> ms;
    for (const HealthDay& d : trend) {
        labels << d.label;
        ms << d.value;
    }
    QCOMPARE(labels, (QStringList{"27", "28", "29", "30", "31", "01", "02"}));
    // 1 April pools both services: 400 + 101 over 2 + 1 is 167. A mean of the two service means,
    // 200 and 101, would give 150.
    QCOMPARE(ms, (QList<int>{149, -1, -1, -1, -1, 167, -1}));
}

QTEST_GUILESS_MAIN(TestQualityFigures)
#include "test-quality-figures.moc"
