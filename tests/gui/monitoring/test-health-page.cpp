// The service health page on the model's figures: one row per service with
// its latency and baseline texts in their colours, the three lines, rows
// rebuilt on every refresh, the page rows and the reset button, and label
// colours that stay readable in the light theme.
#include "gui/base/text-translation.h"
#include "gui/monitoring/pages/health-page.h"
#include "gui/monitoring/pages/page-parts.h"
#include "gui/widgets/sparkline.h"

#include "tests/gui/monitoring/page-fixtures.h"

#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PageFixture;

namespace {

// A row's name, latency, comparison and uptime labels.
struct Row
{
    // These point into the page's own widgets. A refresh rebuilds the rows, so a Row must be
    // fetched again after each fill().
    QLabel *name, *ms, *base, *up;
    QWidget* column;
    Sparkline* spark;
};

// Relies on the order of the labels within a row: name, latency, comparison, uptime. The column is
// the latency label's parent, which carries the tooltip. Changing the row's layout means changing
// these indexes too.
Row rowAt(const HealthPage& page, int i)
{
    QWidget* frame = widgetsOf(page.list()).at(i);
    const QList<QLabel*> l = labelsIn(frame);
    return {l[0], l[1], l[2], l[3], l[1]->parentWidget(), itemOf<Sparkline>(frame, 1)};
}

} // namespace

class TestHealthPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepare(home); }
    void init();
    void cleanup();
    void beforeAnyProbe();
    void latencyAgainstBaseline_data();
    void latencyAgainstBaseline();
    void refreshRebuildsTheRows();
    void rowsOpenPagesAndResetResets();
    void coloursFollowTheTheme_data();
    void coloursFollowTheTheme();

private:
    // Takes the page through the same two steps each time: the model refreshes its texts, then the
    // page is filled from them.
    void fill(bool tunnelUp);

    QTemporaryDir home;
    std::unique_ptr<Health> health;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<HealthPage> page;
    QList<OrvoUi::PageId> opened;
    int resets = 0;
};

void TestHealthPage::init()
{
    // The page is built on the host, so the host has to exist first. The two actions merely note
    // what was asked for, which lets a test check the wiring without opening pages or resetting a
    // real baseline.
    health = std::make_unique<Health>(home);
    host = std::make_unique<RecordingHost>();
    opened.clear();
    resets = 0;
    HealthPage::Actions actions;
    actions.open = [this](OrvoUi::PageId id) { opened << id; };
    actions.resetBaseline = [this] { ++resets; };
    page = std::make_unique<HealthPage>(host->host, actions);
}

void TestHealthPage::cleanup()
{
    // The page goes before the host it was built on. The theme and the language are global, so
    // they are restored here, where a test that failed halfway is covered too.
    page.reset();
    host.reset();
    health.reset();
    WidgetTest::setTheme(false);
    uiRussian = 0;
}

void TestHealthPage::fill(bool tunnelUp)
{
    // A separate statement on purpose: refreshing writes the texts into the services that
    // healthServices() returns. Inside the call below, the order in which arguments are evaluated
    // would not be fixed, and the page could be given stale texts.
    const HealthPageFigures figures = health->model->refreshHealthTexts(tunnelUp);
    page->fill(health->model->healthServices(), figures, health->model->healthNetText());
}

void TestHealthPage::beforeAnyProbe()
{
    fill(false);
    QCOMPARE(widgetsOf(page->list()).size(), 8);
    QCOMPARE(page->summary()->text(), "On air 100% — 8 services through the tunnel");
    QCOMPARE(page->netLine()->text(), "Network: Ethernet · 192.0.2.1");
    QCOMPARE(page->baseLine()->text(), "No tunnel — probes go direct");
    QCOMPARE(colourOf(page->baseLine()), "#A1A1AA");
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        const Row r = rowAt(*page, i);
        names << r.name->text();
        QCOMPARE(r.ms->text(), "…");
        QCOMPARE(colourOf(r.ms), "#A1A1AA");
        QCOMPARE(r.base->text(), "direct");
        QCOMPARE(r.up->text(), "100%");
        // There is no baseline to compare with yet, so the column has no tooltip and the sparkline
        // no samples.
        QVERIFY(r.column->toolTip().isEmpty());
        QVERIFY(r.spark->samples.isEmpty());
    }
    QCOMPARE(names, (QStringList{"YouTube", "Google", "Telegram", "Claude", "Notion", "Instagram",
                                 "Wikipedia", "Cloudflare"}));
    // Through the tunnel, without baselines yet.
    fill(true);
    // The same missing baseline reads "measuring…" with the tunnel up and "direct" without it,
    // because direct probes do not contribute to a baseline.
    QCOMPARE(rowAt(*page, 0).base->text(), "measuring…");
    QCOMPARE(page->baseLine()->text(), "Establishing baseline…");
}

// All rows compare against a baseline of 100 ms. The two colours are independent: the first
// follows the latency itself, the second its distance from the baseline. At 126 ms the latency is
// still green while the comparison is already orange.
void TestHealthPage::latencyAgainstBaseline_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QStringList>("texts"); // latency, comparison, uptime, tooltip
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QString>("status");
    const QString slower = QStringLiteral("1 of 8 services slower than baseline");
    // YouTube alone has a baseline, so the other seven services keep the status at "Establishing
    // baseline…". A service slower than its baseline takes precedence over that.
    const QString establishing = QStringLiteral("Establishing baseline…");
    // The upper edge of the band: 25 ms above 100 still shows the plain baseline in grey, and one
    // more millisecond, in the next row, turns it into a difference.
    QTest::newRow("within the band") << 125
                                     << QStringList{"125 ms", "base 100 ms", "100%",
                                                    "Baseline 100 ms → now 125 ms"}
                                     << QStringList{"#4ADE80", "#A1A1AA"} << establishing;
    QTest::newRow("slower") << 126 << QStringList{"126 ms", "+26 ms", "100%", "Baseline 100 ms → now 126 ms"}
                            << QStringList{"#4ADE80", "#FB923C"} << slower;
    QTest::newRow("much slower") << 151
                                 << QStringList{"151 ms", "+51 ms", "100%", "Baseline 100 ms → now 151 ms"}
                                 << QStringList{"#FACC15", "#F87171"} << slower;
    // The band has a lower side as well. 74 ms is shown as -26 ms in green, and being faster does
    // not count as a deviation in the status line.
    QTest::newRow("faster") << 74 << QStringList{"74 ms", "-26 ms", "100%", "Baseline 100 ms → now 74 ms"}
                            << QStringList{"#4ADE80", "#4ADE80"} << establishing;
    QTest::newRow("above 300") << 301
                               << QStringList{"301 ms", "+201 ms", "100%", "Baseline 100 ms → now 301 ms"}
                               << QStringList{"#FB923C", "#F87171"} << slower;
    // A failure has no difference to show, so the text falls back to the old baseline. It counts
    // as slower in the status line, and one failed probe out of one makes the uptime 0%.
    QTest::newRow("failed") << -1
                            << QStringList{"offline", "was 100 ms", "0%", "Baseline 100 ms → now offline ms"}
                            << QStringList{"#F87171", "#F87171"} << slower;
}

void TestHealthPage::latencyAgainstBaseline()
{
    QFETCH(int, ms);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, colours);
    QFETCH(QString, status);
    // YouTube's baseline on this server, stored earlier; one recorded result.
    QSettings().setValue("healthBaseline/default/www.youtube.com", 100);
    // The empty server name selects the "default" key written above, and the stored value is
    // picked up during this run. A single result could not establish a baseline by itself, as that
    // takes three successes.
    health->model->onServicesProbed({ms}, true, QString());
    fill(true);
    const Row r = rowAt(*page, 0);
    // Comparing whole lists makes a failure report the index that differs, which tells latency,
    // comparison, uptime and tooltip apart.
    QCOMPARE((QStringList{r.ms->text(), r.base->text(), r.up->text(), r.column->toolTip()}), texts);
    QCOMPARE((QStringList{colourOf(r.ms), colourOf(r.base)}), colours);
    // The sparkline is given the raw result, so in the "failed" row it holds -1 rather than
    // nothing.
    QCOMPARE(r.spark->samples, QList<int>{ms});
    QCOMPARE(page->baseLine()->text(), status);
    QCOMPARE(colourOf(page->baseLine()), status.startsWith("Establishing") ? "#A1A1AA" : "#FB923C");
    // The texts shown are the ones the mobile view returns.
    QCOMPARE(health->model->healthServices()[0].baseText, texts[1]);
    QCOMPARE(health->model->healthBaseText(), status);
}

void TestHealthPage::refreshRebuildsTheRows()
{
    // isVisible() is true only when the ancestors are shown as well, so without this the
    // visibility check in the loop would fail for every row.
    page->show();
    for (int run = 0; run < 3; ++run) {
        health->model->onServicesProbed(QList<int>(8, 40 + run), true, QString());
        fill(true);
        // On screen at once, not a pass of the event loop later.
        for (QWidget* row : widgetsOf(page->list()))
            QVERIFY(row->isVisible());
    }
    // No event loop runs here, so widgets released with deleteLater() would still exist.
    // Delivering the deferred deletions by hand lets the count below show whether rows from
    // earlier refreshes were really given up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(widgetsOf(page->list()).size(), 8);
    // Counts the frames that are children of the parent widget, not the entries of the layout. A
    // row taken out of the layout but never deleted would show up here, with up to 24 frames after
    // three runs.
    QCOMPARE(page->list()->parentWidget()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly).size(), 8);
    QCOMPARE(rowAt(*page, 7).spark->samples, (QList<int>{40, 41, 42}));
    QCOMPARE(page->summary()->text(), "On air 100% — 8 services through the tunnel");
    // After three healthy runs every service has its baseline (41).
    QCOMPARE(page->baseLine()->text(), "All services at baseline");
    QCOMPARE(colourOf(page->baseLine()), "#4ADE80");
}

void TestHealthPage::rowsOpenPagesAndResetResets()
{
    // The page registers its three rows with the host in a fixed order, and the list of opened
    // pages below depends on it: networks, history, quality.
    QCOMPARE(host->actions.size(), 3);
    for (const RecordingHost::Entry& entry : host->actions)
        QVERIFY(host->click(entry.row));
    QCOMPARE(opened, (QList<OrvoUi::PageId>{OrvoUi::PageId::Networks, OrvoUi::PageId::History,
                                            OrvoUi::PageId::Quality}));
    QCOMPARE(page->resetButton()->toolTip(), "Reset baseline");
    page->resetButton()->click();
    QCOMPARE(resets, 1);
}

// In the dark theme the colours pass through unchanged. The light rows show what each is replaced
// with, for example near-white text becoming near-black.
void TestHealthPage::coloursFollowTheTheme_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dark text") << false << "#FAFAFA"
                               << "#FAFAFA";
    QTest::newRow("dark status") << false << "#F87171"
                                 << "#F87171";
    QTest::newRow("light text") << true << "#FAFAFA"
                                << "#0A0A0B";
    // The light theme darkens the grey and the bands until they read on white.
    QTest::newRow("light muted") << true << "#A1A1AA"
                                 << "#5F5F64";
    QTest::newRow("light green") << true << "#4ADE80"
                                 << "#15803D";
    QTest::newRow("dark green") << false << "#4ADE80"
                                << "#4ADE80";
    QTest::newRow("light red") << true << "#F87171"
                               << "#C42B31";
}

void TestHealthPage::coloursFollowTheTheme()
{
    QFETCH(bool, light);
    QFETCH(QString, colour);
    QFETCH(QString, shown);
    // The theme is set before the label is made, so this covers labels created under a theme and
    // not ones already on screen when it changes.
    WidgetTest::setTheme(light);
    QCOMPARE(pageColour(colour), shown);
    // The label is created without a parent, so nothing else would delete it and the test has to
    // own it.
    const std::unique_ptr<QLabel> label(pageLabel("x", 12, 500, colour));
    QCOMPARE(colourOf(label.get()), shown);
}

// Real widgets are created here, which needs a QApplication and not just a QCoreApplication.
QTEST_MAIN(TestHealthPage)
#include "test-health-page.moc"
