// The uptime history page on fixture histories relative to a fixed date and
// time zone: seven day tiles at the day boundaries, the seven-day uptime and
// drops in their colours, nine drops counted and eight listed, ongoing drops
// red in Russian too, and the empty history.
#include "gui/base/text-translation.h"
#include "gui/monitoring/pages/history-page.h"
#include "gui/widgets/day-bars.h"

#include "tests/gui/monitoring/page-fixtures.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using HealthFixture::at;
using namespace PageFixture;

namespace {

struct Row
{
    QLabel *name, *up, *drops;
    DayBars* bars;
};

// Depends on the label order name, uptime, drops. The returned pointers belong to the page and
// last until the next fill() rebuilds its rows.
Row rowAt(const HistoryPage& page, int i)
{
    QWidget* frame = widgetsOf(page.rows()).at(i);
    const QList<QLabel*> l = labelsIn(frame);
    return {l[0], l[1], l[2], itemOf<DayBars>(frame, 1)};
}

// Reduces the tiles to their percentages, where -1 stands for a day without results, so that a
// whole week can be compared at once.
QList<int> values(const QList<ChartDay>& days)
{
    QList<int> out;
    for (const ChartDay& d : days)
        out << d.value;
    return out;
}

} // namespace

class TestHistoryPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepare(home); }
    void init();
    void cleanup();
    void dayTilesAtTheDayBoundaries();
    void nineDropsCountedEightListed();
    void ongoingDropsRedInRussian();
    void emptyHistory();

private:
    // Computes the figures anew from the store on each call, so a test edits the histories first
    // and calls this afterwards.
    void fill() { page->fill(health->model->uptimeFigures(HealthClock::now())); }
    // Returns a reference into the store and creates the history if the host has none, so
    // assigning to its days or drops changes what the next fill() shows.
    ServiceHistory& history(const QString& host) { return health->svc->entry(host); }

    QTemporaryDir home;
    std::unique_ptr<Health> health;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<HistoryPage> page;
};

void TestHistoryPage::init()
{
    health = std::make_unique<Health>(home);
    health->svc->load();
    host = std::make_unique<RecordingHost>();
    page = std::make_unique<HistoryPage>(host->host);
}

void TestHistoryPage::cleanup()
{
    // The page is taken down before the host and the data behind it, the reverse of the order in
    // init().
    page.reset();
    host.reset();
    health.reset();
    uiRussian = 0;
}

void TestHistoryPage::dayTilesAtTheDayBoundaries()
{
    // The day before the window, its first day, a day probed without
    // results, one with every probe failed, and today.
    history("www.youtube.com").days = {{"2024-03-24", 1, 2, 0, 0},
                                       {"2024-03-25", 19, 20, 0, 0},
                                       {"2024-03-27", 0, 0, 0, 0},
                                       {"2024-03-29", 0, 5, 0, 0},
                                       {"2024-03-31", 100, 100, 0, 0}};
    history("www.google.com").days = {{"2024-03-31", 99, 100, 0, 0}};
    fill();
    QCOMPARE(widgetsOf(page->rows()).size(), 8);
    const Row yt = rowAt(*page, 0);
    QCOMPARE(yt.name->text(), "YouTube");
    // The window is today and the six days before it, 25 to 31 March. 19 of 20 gives 95. The 27th
    // has a record with no probes and reads -1 like a missing day, whereas the 29th, with 0 of 5,
    // is a real 0.
    QCOMPARE(values(yt.bars->days), (QList<int>{95, -1, -1, -1, 0, -1, 100}));
    QStringList labels;
    for (const ChartDay& d : yt.bars->days)
        labels << d.label;
    QCOMPARE(labels, (QStringList{"25", "26", "27", "28", "29", "30", "31"}));
    QCOMPARE(yt.bars->toolTip(), "Uptime per day, last 7 days");
    QCOMPARE(yt.up->text(), "95%"); // 119 of 125: the day before the window counts not
    QCOMPARE(colourOf(yt.up), "#FACC15");
    QCOMPARE(yt.up->toolTip(), "Uptime over the last 7 days");
    const Row google = rowAt(*page, 1);
    QCOMPARE(google.up->text(), "99%");
    // 99% is still yellow, the same colour as 95%, so a single failed probe in a hundred is enough
    // to show.
    QCOMPARE(colourOf(google.up), "#FACC15");
    const Row telegram = rowAt(*page, 2);
    QCOMPARE(values(telegram.bars->days), QList<int>(7, -1));
    // Without probes in the window there is no percentage to give: a grey dash is shown, not 0% or
    // 100%.
    QCOMPARE(telegram.up->text(), "—");
    QCOMPARE(colourOf(telegram.up), "#A1A1AA");
    // The services are pooled by their counts and the result is cut, not rounded: 119 + 99 of 125
    // + 100 is 218 of 225, or 96.9%, shown as 96%. Averaging the two percentages would have given
    // 97%.
    QCOMPARE(page->summary()->text(), "7 days · on air 96% · 0 drops");
}

void TestHistoryPage::nineDropsCountedEightListed()
{
    // The drops are stored newest first here, on today and the four days before. The list must
    // therefore be ordered by start time across services and not by position in the store.
    for (int i = 0; i < 5; ++i)
        history("www.youtube.com").drops.append({at(-i, 8, 0), at(-i, 8, 1)});
    for (int i = 0; i < 4; ++i)
        history("www.google.com").drops.append({at(-i, 9, 0), at(-i, 9, 1)});
    // Began seven days ago at 23:59 and ended today: neither counted nor listed.
    history("www.google.com").drops.prepend({at(-7, 23, 59), at(0, 9, 30)});
    history("www.google.com").days = {{"2024-03-31", 99, 100, 0, 0}};
    fill();
    // YouTube has drops but no day records, so the drop count does not depend on probes having
    // been counted. The 99% in the summary comes from Google alone.
    QCOMPARE(rowAt(*page, 0).drops->text(), "5");
    QCOMPARE(colourOf(rowAt(*page, 0).drops), "#FB923C");
    QCOMPARE(rowAt(*page, 1).drops->text(), "4");
    QCOMPARE(rowAt(*page, 1).drops->toolTip(), "4 drops in 7 days");
    QCOMPARE(rowAt(*page, 2).drops->text(), "0");
    QCOMPARE(colourOf(rowAt(*page, 2).drops), "#A1A1AA");
    QCOMPARE(page->summary()->text(), "7 days · on air 99% · 9 drops");
    const QList<QWidget*> lines = widgetsOf(page->drops());
    // Newest first, the two services alternate from 31 March 09:00 down to 28 March 08:00, which
    // makes eight lines. The ninth, YouTube's drop on 27 March, is counted in the summary but not
    // listed.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(qobject_cast<QLabel*>(lines.first())->text(), "Google · 31.03 09:00 · 60 s");
    QCOMPARE(qobject_cast<QLabel*>(lines.last())->text(), "YouTube · 28.03 08:00 · 60 s");
    for (QWidget* line : lines)
        QCOMPARE(colourOf(line), "#E4E4E7");
}

void TestHistoryPage::ongoingDropsRedInRussian()
{
    uiRussian = 1;
    // An end of 0 marks a drop that is still going on. The other lasts 7503 seconds, which is 125
    // minutes and 3 seconds: minutes are not carried over into hours.
    history("www.youtube.com").drops = {{at(0, 10, 0), at(0, 10, 0) + 7503}, {at(0, 11, 0), 0}};
    fill();
    const QList<QWidget*> lines = widgetsOf(page->drops());
    QCOMPARE(lines.size(), 2);
    // The ongoing drop comes first because it began later, at 11:00, not because it is still open.
    QCOMPARE(qobject_cast<QLabel*>(lines[0])->text(), "YouTube · 31.03 11:00 · идёт");
    QCOMPARE(colourOf(lines[0]), "#F87171");
    QCOMPARE(qobject_cast<QLabel*>(lines[1])->text(), "YouTube · 31.03 10:00 · 125 мин 3 с");
    QCOMPARE(colourOf(lines[1]), "#E4E4E7");
    QCOMPARE(rowAt(*page, 0).drops->toolTip(), "Дропов за 7 дней: 2");
}

void TestHistoryPage::emptyHistory()
{
    fill();
    fill(); // a second showing rebuilds, it does not add
    // Carries out the pending deleteLater() calls, since no event loop runs in the test, so that
    // what remains is the outcome of the second fill().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(widgetsOf(page->rows()).size(), 8);
    for (int i = 0; i < 8; ++i) {
        const Row r = rowAt(*page, i);
        QCOMPARE(values(r.bars->days), QList<int>(7, -1));
        QCOMPARE(r.up->text(), "—");
        QCOMPARE(r.drops->text(), "0");
    }
    const QList<QWidget*> lines = widgetsOf(page->drops());
    // An empty list of drops still holds one line, the placeholder, so the number of widgets here
    // is not the number of drops.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(qobject_cast<QLabel*>(lines[0])->text(), "No drops recorded — clean air.");
    QCOMPARE(colourOf(lines[0]), "#A1A1AA");
    QCOMPARE(page->summary()->text(), "No history yet — keep Service health open while connected.");
    QCOMPARE(colourOf(page->summary()), "#FAFAFA");
}

QTEST_MAIN(TestHistoryPage)
#include "test-history-page.moc"
