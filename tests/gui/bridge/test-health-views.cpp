// The health and history views against the service health and uptime history
// pages filled from the same model at the same moment: every text, colour
// and chart value of the pages is in the JSON, in both languages; the health
// view returns the last refresh's texts, and the empty history has its fixed
// answer.
#include "gui/base/text-translation.h"
#include "gui/bridge/health-views.h"
#include "gui/monitoring/pages/health-page.h"
#include "gui/monitoring/pages/history-page.h"
#include "gui/widgets/day-bars.h"
#include "gui/widgets/sparkline.h"

#include "tests/gui/monitoring/page-fixtures.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

using HealthFixture::at;
using namespace PageFixture;

namespace {

using Runs = QList<QList<int>>;

// A failed check or malformed JSON ends in an empty object, not in a failure here: the caller's
// next comparison of keys or texts then fails, because members read as empty.
QJsonObject parsed(const QString& json)
{
    // Compact: one line, no blanks between members.
    if (json.contains('\n') || json.contains("\": ")) return {};
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// An element that is no number turns the whole list into {-100}, a value no test expects. Plain
// toInt() would read it as 0, which could pass for a measurement. Failed probes stay in the list
// as -1.
QList<int> ints(const QJsonValue& array)
{
    QList<int> out;
    for (const QJsonValue& v : array.toArray()) {
        if (!v.isDouble()) return {-100};
        out << v.toInt();
    }
    return out;
}

} // namespace

class TestHealthViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepare(home); }
    void init();
    void cleanup();
    void healthViewIsThePage_data();
    void healthViewIsThePage();
    void healthViewKeepsTheLastRefresh();
    void historyViewIsThePage_data();
    void historyViewIsThePage();
    void emptyHistory();

private:
    // Returns a reference into the service's own store, so assigning days or appending drops
    // through it changes what the model reports, without any probe run.
    ServiceHistory& history(const QString& host) { return health->svc->entry(host); }

    QTemporaryDir home;
    std::unique_ptr<Health> health;
    std::unique_ptr<RecordingHost> host;
    // Holds a raw pointer to the model inside health, so it must not outlive health.
    std::unique_ptr<HealthViews> views;
};

// Qt Test runs this before every test function and again before every data row, so no run recorded
// by one row is counted in the next.
void TestHealthViews::init()
{
    health = std::make_unique<Health>(home);
    health->svc->load();
    host = std::make_unique<RecordingHost>();
    views = std::make_unique<HealthViews>(health->model.get());
}

// Users go before what they use: views points into the model that health owns. This also runs
// after a failed QCOMPARE has left the test early, so the global language switch can't stay
// Russian for later tests.
void TestHealthViews::cleanup()
{
    views.reset();
    host.reset();
    health.reset();
    uiRussian = 0;
}

void TestHealthViews::healthViewIsThePage_data()
{
    // Each inner list is one probe run with one value per service, in the order of the services;
    // -1 is a probe without a result.
    QTest::addColumn<Runs>("runs");     // recorded through the tunnel
    QTest::addColumn<bool>("tunnelUp"); // at the refresh
    QTest::addColumn<bool>("russian");
    QTest::newRow("before any probe") << Runs{} << false << false;
    // This run has three values, fewer than the eight of the rows below, so it also covers
    // services that a run says nothing about.
    QTest::newRow("measuring") << Runs{{40, -1, 90}} << true << false;
    // Three even runs of 100 give every service the same past. The fourth then moves each one
    // differently: 126 is 26% above, 74 is 26% below, 301 is about three times as much, -1 is no
    // result and 100 is no change.
    const Runs based = {{100, 100, 100, 100, 100, 100, 100, 100},
                        {100, 100, 100, 100, 100, 100, 100, 100},
                        {100, 100, 100, 100, 100, 100, 100, 100},
                        {126, 151, 74, -1, 301, 100, 119, 100}};
    QTest::newRow("against the baseline") << based << true << false;
    QTest::newRow("against the baseline, Russian") << based << true << true;
    QTest::newRow("tunnel down since") << based << false << false;
}

// Page and view are filled separately from one model and then compared text by text. The language
// is set before either is filled, because both produce their texts in the language of that moment.
void TestHealthViews::healthViewIsThePage()
{
    QFETCH(Runs, runs);
    QFETCH(bool, tunnelUp);
    QFETCH(bool, russian);
    uiRussian = russian ? 1 : 0;
    for (const QList<int>& run : runs)
        health->model->onServicesProbed(run, true, QString());
    // The page's refresh, as the window runs it.
    HealthPage page(host->host, {});
    // Kept in a variable so that the refresh is over before the services and the net text are
    // read: C++ doesn't fix the order in which the arguments of one call are evaluated.
    const HealthPageFigures figures = health->model->refreshHealthTexts(tunnelUp);
    page.fill(health->model->healthServices(), figures, health->model->healthNetText());

    const QJsonObject view = parsed(views->healthJson());
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also catches an extra key.
    QCOMPARE(view.keys(), (QStringList{"base", "baseCol", "net", "services", "summary"}));
    QCOMPARE(view["summary"].toString(), page.summary()->text());
    QCOMPARE(view["net"].toString(), page.netLine()->text());
    QCOMPARE(view["base"].toString(), page.baseLine()->text());
    QCOMPARE(view["baseCol"].toString(), colourOf(page.baseLine()));
    const QJsonArray services = view["services"].toArray();
    const QList<QWidget*> rows = widgetsOf(page.list());
    // A failed QCOMPARE leaves the function, so the loop below indexes both lists only when they
    // are equally long.
    QCOMPARE(services.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QList<QLabel*> l = labelsIn(rows[i]);
        const QJsonObject s = services[i].toObject();
        // The labels of a row come in the order name, latest time, baseline, uptime. Colours are
        // compared for the two middle ones only, the ones that have a colour in the JSON.
        QCOMPARE((QStringList{s["name"].toString(), s["ms"].toString(), s["base"].toString(),
                              s["up"].toString(), s["msCol"].toString(), s["baseCol"].toString()}),
                 (QStringList{l[0]->text(), l[1]->text(), l[2]->text(), l[3]->text(), colourOf(l[1]),
                              colourOf(l[2])}));
        QCOMPARE(ints(s["hist"]), itemOf<Sparkline>(rows[i], 1)->samples);
    }
    // Fixed answers besides the comparison with the page: both sides read the same model and could
    // otherwise be wrong in the same way.
    if (runs.isEmpty()) {
        QCOMPARE(services[0]["ms"].toString(), "…");
        QCOMPARE(services[0]["up"].toString(), "100%");
        QVERIFY(services[0]["hist"].toArray().isEmpty());
    }
    // Both data rows with the tunnel down are English, so the texts can be literals. A Russian row
    // with the tunnel down would need its own.
    if (!tunnelUp) {
        QCOMPARE(services[7]["base"].toString(), "direct");
        QCOMPARE(view["base"].toString(), "No tunnel — probes go direct");
        QCOMPARE(view["baseCol"].toString(), "#A1A1AA");
    }
}

// healthJson() must not refresh by itself. After the second run the time still reads "50 ms",
// while the chart values, read live, have grown from {50} to {50, -1}.
void TestHealthViews::healthViewKeepsTheLastRefresh()
{
    health->model->onServicesProbed({50}, true, QString());
    health->model->refreshHealthTexts(true);
    const QString shown = views->healthJson();
    QCOMPARE(parsed(shown)["services"][0]["ms"].toString(), "50 ms");
    // A run counted but not yet shown: the texts stay, the results are live.
    health->model->onServicesProbed({-1}, true, QString());
    const QJsonObject later = parsed(views->healthJson());
    QCOMPARE(later["services"][0]["ms"].toString(), "50 ms");
    QCOMPARE(ints(later["services"][0]["hist"]), (QList<int>{50, -1}));
}

void TestHealthViews::historyViewIsThePage_data()
{
    QTest::addColumn<bool>("russian");
    QTest::newRow("English") << false;
    QTest::newRow("Russian") << true;
}

// The expected labels are literals, so this relies on the fixture's clock standing at 2024-03-31:
// the window is then the 25th to the 31st, and the entry for the 24th lies just outside it.
void TestHealthViews::historyViewIsThePage()
{
    QFETCH(bool, russian);
    uiRussian = russian ? 1 : 0;
    // Days before and in the window, nine drops of which one is ongoing and
    // one began before the window.
    history("www.youtube.com").days = {{"2024-03-24", 1, 2, 0, 0},
                                       {"2024-03-25", 19, 20, 0, 0},
                                       {"2024-03-29", 0, 5, 0, 0},
                                       {"2024-03-31", 100, 100, 0, 0}};
    history("www.google.com").days = {{"2024-03-31", 80, 100, 0, 0}};
    history("telegram.org").days = {{"2024-03-30", 3, 4, 0, 0}};
    // Five drops on five days, each ending 200 * i later than a plain minute: 0, 200, 400, 600 and
    // 800 more, so their lengths all differ.
    for (int i = 0; i < 5; ++i)
        history("www.youtube.com").drops.append({at(-i, 8, 0), at(-i, 8, 1) + 200 * i});
    for (int i = 1; i < 4; ++i)
        history("www.google.com").drops.append({at(-i, 9, 0), at(-i, 9, 1)});
    // Starts one minute before the window opens and ends inside it. It is therefore not counted
    // for its service: five drops are stored for this host, and its row shows 4.
    history("www.google.com").drops.prepend({at(-7, 23, 59), at(0, 9, 30)});
    // An end of 0 marks a drop that is still going on.
    history("www.google.com").drops.append({at(0, 11, 0), 0});
    HistoryPage page(host->host);
    page.fill(health->model->uptimeFigures(HealthClock::now()));

    const QJsonObject view = parsed(views->historyJson());
    QCOMPARE(view.keys(), (QStringList{"events", "rows", "summary"}));
    QCOMPARE(view["summary"].toString(), page.summary()->text());
    const QJsonArray rows = view["rows"].toArray();
    const QList<QWidget*> shownRows = widgetsOf(page.rows());
    QCOMPARE(rows.size(), 8);
    QCOMPARE(shownRows.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const QList<QLabel*> l = labelsIn(shownRows[i]);
        const QJsonObject row = rows[i].toObject();
        QCOMPARE((QStringList{row["name"].toString(), row["up"].toString(), row["upCol"].toString(),
                              QString::number(row["drops"].toInt())}),
                 (QStringList{l[0]->text(), l[1]->text(), colourOf(l[1]), l[2]->text()}));
        const QList<ChartDay> bars = itemOf<DayBars>(shownRows[i], 1)->days;
        const QJsonArray days = row["days"].toArray();
        QCOMPARE(days.size(), 7);
        for (int d = 0; d < 7; ++d) {
            QCOMPARE(days[d]["label"].toString(), bars[d].label);
            // The default -100 stands apart from -1, the value of a day without data, so a missing
            // or non-numeric member can't pass as an empty day.
            QCOMPARE(days[d]["pct"].toInt(-100), bars[d].value);
        }
    }
    const QJsonArray events = view["events"].toArray();
    const QList<QWidget*> lines = widgetsOf(page.drops());
    // Nine of the stored drops began in the window, yet eight are listed: the list is cut at
    // eight, on the page and in the view alike.
    QCOMPARE(events.size(), 8);
    QCOMPARE(lines.size(), 8);
    const QString ongoing = russian ? "идёт" : "ongoing";
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(events[i]["text"].toString(), qobject_cast<QLabel*>(lines[i])->text());
        // The ongoing drop, which also has the latest start, comes first, and no other entry
        // carries the flag.
        QCOMPARE(events[i]["ongoing"].toBool(), i == 0);
    }
    QVERIFY(events[0]["text"].toString().endsWith(" · " + ongoing));
    QCOMPARE(rows[1]["drops"].toInt(), 4);
    QCOMPARE(rows[0]["days"][6]["label"].toString(), "31");
    QCOMPARE(rows[0]["days"][0]["label"].toString(), "25");
}

// Relies on load() in init() finding no stored history. Every service still gets a row with seven
// days, so the reader of the JSON needs no special case.
void TestHealthViews::emptyHistory()
{
    const QJsonObject view = parsed(views->historyJson());
    QCOMPARE(view["summary"].toString(), "No history yet — keep Service health open while connected.");
    // isArray() is needed because toArray() turns a missing member into an empty array as well.
    QVERIFY(view["events"].isArray() && view["events"].toArray().isEmpty());
    const QJsonArray rows = view["rows"].toArray();
    QCOMPARE(rows.size(), 8);
    for (const QJsonValue& row : rows) {
        QList<int> pcts;
        QStringList labels;
        for (const QJsonValue& day : row["days"].toArray()) {
            pcts << day["pct"].toInt(-100);
            labels << day["label"].toString();
        }
        // Comparing whole lists checks the number of days along with their values: exactly seven
        // times -1.
        QCOMPARE(pcts, QList<int>(7, -1));
        QCOMPARE(labels, (QStringList{"25", "26", "27", "28", "29", "30", "31"}));
        QCOMPARE(row["up"].toString(), "—");
        QCOMPARE(row["upCol"].toString(), "#A1A1AA");
        QCOMPARE(row["drops"].toInt(-1), 0);
    }
}

QTEST_MAIN(TestHealthViews)
#include "test-health-views.moc"
