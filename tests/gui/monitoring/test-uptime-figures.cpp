// The uptime history page's figures on fixtures relative to a fixed date in
// a fixed time zone: day tiles at the day boundaries, seven-day uptime and
// its colours, drops counted and listed, durations.
#include "gui/base/text-translation.h"
#include "gui/monitoring/uptime-figures.h"

#include "tests/gui/monitoring/health-fixtures.h"

#include <QTest>

using HealthFixture::at;

namespace {

// Takes the first entries of the real default list, so the tests depend on its order: row 0 is
// YouTube and row 1 is Google. mid() stops at the end of the list, so a count that is too large
// gives a shorter list, not an error.
QList<HealthService> services(int count = 2)
{
    QList<HealthService> all = defaultHealthServices();
    return all.mid(0, count);
}

// Reduces the tiles to their percentages so that a whole week compares in one QCOMPARE; -1 stands
// for a day without checks.
QList<int> values(const QList<HealthDay>& days)
{
    QList<int> out;
    for (const HealthDay& d : days)
        out << d.value;
    return out;
}

} // namespace

class TestUptimeFigures : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also after a failed one. A failing QCOMPARE
    // leaves its function at once, so a reset at the end of ongoingInRussian() could be skipped
    // and leave later tests in Russian.
    void cleanup() { uiRussian = 0; }
    void window();
    void dayTiles();
    void sevenDayUptime_data();
    void sevenDayUptime();
    void dropsAtTheWindowStart();
    void nineDropsCountedEightListed();
    void dropTexts();
    void ongoingInRussian();
    void noHistory();
};

void TestUptimeFigures::window()
{
    // The window is seven calendar days with today as the last one: noon on 31 March gives 25 to
    // 31 March, not the 168 hours before noon.
    const HealthWindow w = healthWindow(HealthFixture::noon());
    QCOMPARE(w.days.size(), 7);
    QCOMPARE(w.fromDay, "2024-03-25");
    QCOMPARE(w.days.last(), QDate(2024, 3, 31));
    QCOMPARE(w.fromSecs, at(-6, 0, 0));
    // Local midnight, not UTC midnight: Berlin was an hour ahead that day.
    QCOMPARE(w.fromSecs, QDateTime(QDate(2024, 3, 24), QTime(23, 0), Qt::UTC).toSecsSinceEpoch());
}

void TestUptimeFigures::dayTiles()
{
    QMap<QString, ServiceHistory> history;
    // The two numbers after the date are passed checks and total checks. The 25th gives 19 * 100 /
    // 20 = 95, the 29th gives 0 because its five checks failed, and the 27th has a record but no
    // checks, so it must show -1 like the days with no record.
    history["www.youtube.com"].days = {{"2024-03-24", 1, 2, 0, 0},
                                       {"2024-03-25", 19, 20, 0, 0},
                                       {"2024-03-27", 0, 0, 0, 0},
                                       {"2024-03-29", 0, 5, 0, 0},
                                       {"2024-03-31", 100, 100, 0, 0}};
    const UptimeFigures f = uptimeFigures(services(), history, HealthFixture::noon());
    const UptimeRowFigures row = f.rows[0];
    QCOMPARE(row.name, "YouTube");
    QCOMPARE(values(row.days), (QList<int>{95, -1, -1, -1, 0, -1, 100}));
    QStringList labels;
    for (const HealthDay& d : row.days)
        labels << d.label;
    // Labels are days of the month, present on empty days too, so the tiles always cover the full
    // week.
    QCOMPARE(labels, (QStringList{"25", "26", "27", "28", "29", "30", "31"}));
    // The day before the window counts in neither the tiles nor the uptime.
    QCOMPARE(row.up, 119 * 100 / 125);
    // A service without history still gets its row, with seven empty tiles.
    QCOMPARE(values(f.rows[1].days), QList<int>(7, -1));
}

// The rows sit on the edges of the colour bands: 80 is still orange and 79 is red, while 99 is
// yellow because green is for a full 100. Zero checks must give a dash in grey, not 0% in red and
// not a division by zero.
void TestUptimeFigures::sevenDayUptime_data()
{
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("19 of 20") << 19 << 20 << "95%"
                              << "#FACC15";
    QTest::newRow("99 of 100") << 99 << 100 << "99%"
                               << "#FACC15";
    QTest::newRow("all") << 100 << 100 << "100%"
                         << "#4ADE80";
    QTest::newRow("80") << 80 << 100 << "80%"
                        << "#FB923C";
    QTest::newRow("79") << 79 << 100 << "79%"
                        << "#F87171";
    QTest::newRow("none") << 0 << 0 << "—"
                          << "#A1A1AA";
}

void TestUptimeFigures::sevenDayUptime()
{
    QFETCH(int, ok);
    QFETCH(int, total);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QMap<QString, ServiceHistory> history;
    // One day inside the window holds all the checks, so the seven-day figure equals that day's
    // ratio.
    history["www.youtube.com"].days = {{"2024-03-26", ok, total, 0, 0}};
    const UptimeRowFigures row = uptimeFigures(services(1), history, HealthFixture::noon()).rows[0];
    QCOMPARE(row.upText, text);
    QCOMPARE(row.upColour, colour);
}

void TestUptimeFigures::dropsAtTheWindowStart()
{
    QMap<QString, ServiceHistory> history;
    // A drop belongs to the window by its start, not its end. The first one starts one second too
    // early and is left out although it lasted into today; the second starts exactly on the
    // boundary second and counts.
    history["www.youtube.com"].drops = {
        {at(-7, 23, 59, 59), at(0, 9, 0)}, // began before the window, ended today
        {at(-6, 0, 0), at(-6, 0, 1)},      // at local midnight
        {at(-6, 23, 50), at(-6, 23, 55)},
    };
    const UptimeFigures f = uptimeFigures(services(1), history, HealthFixture::noon());
    QCOMPARE(f.rows[0].drops, 2);
    QCOMPARE(f.rows[0].dropsColour, "#FB923C");
    QCOMPARE(f.rows[0].dropsTooltip, "2 drops in 7 days");
    // The list runs newest first, the reverse of the order in the history above.
    QCOMPARE(f.drops.size(), 2);
    QCOMPARE(f.drops[0].text, "YouTube · 25.03 23:50 · 5 m 0 s");
    // A drop of exactly one minute is still written in seconds; the 300 s one above it is split
    // into minutes and seconds.
    QCOMPARE(f.drops[1].text, "YouTube · 25.03 00:00 · 60 s");
}

void TestUptimeFigures::nineDropsCountedEightListed()
{
    QMap<QString, ServiceHistory> history;
    // Five drops at 08:00 and four at 09:00 on successive days interleave when sorted: 31.03
    // 09:00, 31.03 08:00, 30.03 09:00 and so on. The ninth, 27.03 08:00, is the oldest and falls
    // off the list, which leaves 28.03 08:00 as the last entry.
    for (int i = 0; i < 5; ++i)
        history["www.youtube.com"].drops.append({at(-i, 8, 0), at(-i, 8, 1)});
    for (int i = 0; i < 4; ++i)
        history["www.google.com"].drops.append({at(-i, 9, 0), at(-i, 9, 1)});
    // This is the one day record in the test, so the 99% in the summary comes from it; YouTube,
    // which has no checks, must not pull the figure down.
    history["www.google.com"].days = {{"2024-03-31", 99, 100, 0, 0}};
    const UptimeFigures f = uptimeFigures(services(), history, HealthFixture::noon());
    // The row counters and the summary keep the full number; the limit of eight applies to the
    // list alone.
    QCOMPARE(f.rows[0].drops + f.rows[1].drops, 9);
    QCOMPARE(f.summary, "7 days · on air 99% · 9 drops");
    QCOMPARE(f.drops.size(), 8);
    QCOMPARE(f.drops.first().text, "Google · 31.03 09:00 · 60 s");
    QCOMPARE(f.drops.last().text, "YouTube · 28.03 08:00 · 60 s");
    // Equal starts are allowed here, since two services can drop in the same second.
    for (int i = 1; i < f.drops.size(); ++i)
        QVERIFY(f.drops[i - 1].start >= f.drops[i].start);
}

void TestUptimeFigures::dropTexts()
{
    QMap<QString, ServiceHistory> history;
    const qint64 start = at(0, 10, 0);
    // 119 s is the longest length still shown in plain seconds; 120 s becomes "2 m 0 s", as the
    // last check shows. 7503 s is 125 * 60 + 3, and the minutes are not folded into hours.
    history["www.youtube.com"].drops = {{start, start + 119}, {start - 7503, start}};
    // An end of 0 marks a drop that has not ended, so no duration can be worked out from it.
    history["www.google.com"].drops = {{start, 0}};
    const UptimeFigures f = uptimeFigures(services(), history, HealthFixture::noon());
    QCOMPARE(f.drops.size(), 3);
    // Equal starts keep the order they were made in: services in list order.
    QCOMPARE(f.drops[0].text, "YouTube · 31.03 10:00 · 119 s");
    QCOMPARE(f.drops[0].colour, "#E4E4E7");
    QVERIFY(!f.drops[0].ongoing);
    QCOMPARE(f.drops[1].text, "Google · 31.03 10:00 · ongoing");
    QVERIFY(f.drops[1].ongoing);
    QCOMPARE(f.drops[1].colour, "#F87171");
    // The start is 10:00:00 less 2 h 5 min 3 s, which is 07:54:57; the text cuts the seconds off
    // and does not round up to 07:55.
    QCOMPARE(f.drops[2].text, "YouTube · 31.03 07:54 · 125 m 3 s");
    QCOMPARE(dropDurationText(120), "2 m 0 s");
}

void TestUptimeFigures::ongoingInRussian()
{
    uiRussian = 1;
    QMap<QString, ServiceHistory> history;
    // The ongoing drop has the later start, so it comes first in the list.
    history["www.youtube.com"].drops = {{at(0, 10, 0), 0}, {at(0, 9, 0), at(0, 9, 0, 5)}};
    const UptimeFigures f = uptimeFigures(services(1), history, HealthFixture::noon());
    QCOMPARE(f.drops[0].text, "YouTube · 31.03 10:00 · идёт");
    QVERIFY(f.drops[0].ongoing);
    QCOMPARE(f.drops[0].colour, "#F87171");
    QCOMPARE(f.drops[1].text, "YouTube · 31.03 09:00 · 5 с");
    // The summary looks at day records: with none it says there is no history yet, even though two
    // drops are listed.
    QCOMPARE(f.summary, "Истории пока нет — держи «Мониторинг сервисов» открытым с подключённым туннелем.");
    // The ongoing drop is part of the count.
    QCOMPARE(f.rows[0].dropsTooltip, "Дропов за 7 дней: 2");
}

void TestUptimeFigures::noHistory()
{
    const UptimeFigures f = uptimeFigures(defaultHealthServices(), {}, HealthFixture::noon());
    // Pins the size of the default list, so a service added there or removed needs a change here.
    QCOMPARE(f.rows.size(), 8);
    for (const UptimeRowFigures& r : f.rows) {
        QCOMPARE(values(r.days), QList<int>(7, -1));
        QCOMPARE(r.upText, "—");
        QCOMPARE(r.drops, 0);
        QCOMPARE(r.dropsColour, "#A1A1AA");
    }
    QVERIFY(f.drops.isEmpty());
    // With uiRussian at 0 this is the English form of the summary checked in ongoingInRussian().
    QCOMPARE(f.summary, "No history yet — keep Service health open while connected.");
    QCOMPARE(noDropsText(), "No drops recorded — clean air.");
}

QTEST_GUILESS_MAIN(TestUptimeFigures)
#include "test-uptime-figures.moc"
