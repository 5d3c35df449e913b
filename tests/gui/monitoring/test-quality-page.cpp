// The quality dashboard on fixture histories relative to a fixed date and
// time zone: the on-air figure with one decimal and a point in every
// language, its colour thresholds, the drops and networks line, the server
// card, the tiles (today's truncated mean for a service not probed in this
// run) and the seven-day trend; tiles and rows open their pages.
#include "gui/base/text-translation.h"
#include "gui/monitoring/pages/quality-page.h"
#include "gui/widgets/latency-trend.h"

#include "tests/gui/monitoring/page-fixtures.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using HealthFixture::at;
using namespace PageFixture;

// Runs the dashboard through the model and its stores: a test writes histories to health->svc or
// health->net, fill() turns them into figures, and the widgets are read back. The stores are
// loaded before the page is built, since the page takes its service names from the model at
// construction. For navigation, host keeps the clickable items, and the callback given to the page
// adds each requested page id to opened, so a click can be followed to its target.
class TestQualityPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepare(home); }
    void init();
    void cleanup();
    void onAir_data();
    void onAir();
    void serverCard_data();
    void serverCard();
    void tilesTrendAndSubLine();
    void tilesAndRowsOpenPages();

private:
    // The inputs carry just the fields of the server card. Services, history and network count are
    // not set by any caller, so the model has to supply them.
    void fill(const QualityInputs& in = {})
    {
        page->fill(health->model->qualityFigures(in, HealthClock::now()));
    }

    QTemporaryDir home;
    std::unique_ptr<Health> health;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<QualityPage> page;
    QList<OrvoUi::PageId> opened;
};

void TestQualityPage::init()
{
    health = std::make_unique<Health>(home);
    health->svc->load();
    health->net->load();
    host = std::make_unique<RecordingHost>();
    opened.clear();
    QStringList names;
    // The names are collected in the order of the model's services, which lets a test find the
    // tile of a service by its position.
    for (const HealthService& s : health->model->healthServices())
        names << s.label;
    // The callback captures this and writes to opened, which therefore has to outlive the page.
    page = std::make_unique<QualityPage>(host->host, names, [this](OrvoUi::PageId id) { opened << id; });
}

void TestQualityPage::cleanup()
{
    // Reverse order of construction: the page uses the host it was built on, so it must go first.
    page.reset();
    host.reset();
    health.reset();
    uiRussian = 0;
    // The default locale belongs to the whole process. A failed QCOMPARE leaves the test at once,
    // so restoring it at the end of onAir() would not be enough.
    QLocale::setDefault(QLocale::c());
}

void TestQualityPage::onAir_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("hero");
    QTest::addColumn<QString>("colour");
    QTest::newRow("97 of 100") << false << 97 << 100 << "On air 97.0%"
                               << "#FACC15";
    QTest::newRow("97 of 100, Russian") << true << 97 << 100 << "На связи 97.0%"
                                        << "#FACC15";
    // Two thirds needs rounding as well as a decimal sign, so it shows both the single decimal and
    // the point under a Russian locale.
    QTest::newRow("2 of 3, Russian") << true << 2 << 3 << "На связи 66.7%"
                                     << "#F87171";
    QTest::newRow("99 of 100") << false << 99 << 100 << "On air 99.0%"
                               << "#4ADE80";
    QTest::newRow("95 of 100") << false << 95 << 100 << "On air 95.0%"
                               << "#FACC15";
    QTest::newRow("80 of 100") << false << 80 << 100 << "On air 80.0%"
                               << "#FB923C";
    QTest::newRow("79 of 100") << false << 79 << 100 << "On air 79.0%"
                               << "#F87171";
    // Zero checks must not be divided; the page shows a neutral text in grey.
    QTest::newRow("no history") << false << 0 << 0 << "No history yet"
                                << "#A1A1AA";
    QTest::newRow("no history, Russian") << true << 0 << 0 << "Истории пока нет"
                                         << "#A1A1AA";
}

void TestQualityPage::onAir()
{
    QFETCH(bool, russian);
    QFETCH(int, ok);
    QFETCH(int, total);
    QFETCH(QString, hero);
    QFETCH(QString, colour);
    if (russian) {
        uiRussian = 1;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); // a comma there
    }
    // Split over two services and two days of the window.
    health->svc->entry("www.youtube.com").days = {{"2024-03-25", ok / 2, total / 2, 0, 0}};
    // 25 March is the oldest day that still counts, so this also tests the far edge of the window.
    // 97 of 100 is stored as 48 of 50 there and 49 of 50 today; losing either day would change the
    // figure.
    health->svc->entry("1.1.1.1").days = {{"2024-03-31", ok - ok / 2, total - total / 2, 0, 0}};
    fill();
    QCOMPARE(page->hero()->text(), hero);
    QCOMPARE(colourOf(page->hero()), colour);
}

void TestQualityPage::serverCard_data()
{
    QTest::addColumn<QString>("latencyHost");
    QTest::addColumn<int>("latency");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("ms");
    QTest::addColumn<QString>("colour");
    // With no host probed yet, the card names the server by its display name; the other rows show
    // the probed host instead.
    QTest::newRow("not probed") << "" << -2 << "OWG · Server 1"
                                << "…"
                                << "#A1A1AA";
    QTest::newRow("offline") << "198.51.100.7" << -1 << "OWG · 198.51.100.7"
                             << "offline"
                             << "#F87171";
    QTest::newRow("150") << "198.51.100.7" << 150 << "OWG · 198.51.100.7"
                         << "150 ms"
                         << "#4ADE80";
    QTest::newRow("151") << "198.51.100.7" << 151 << "OWG · 198.51.100.7"
                         << "151 ms"
                         << "#FACC15";
    QTest::newRow("301") << "198.51.100.7" << 301 << "OWG · 198.51.100.7"
                         << "301 ms"
                         << "#FB923C";
}

void TestQualityPage::serverCard()
{
    QFETCH(QString, latencyHost);
    QFETCH(int, latency);
    QFETCH(QString, label);
    QFETCH(QString, ms);
    QFETCH(QString, colour);
    QualityInputs in;
    in.protocolLabel = "OWG";
    in.serverDisplayName = "Server 1";
    in.latencyHost = latencyHost;
    in.serverLatency = latency;
    fill(in);
    QCOMPARE(page->serverLabel()->text(), label);
    QCOMPARE(page->serverMs()->text(), ms);
    QCOMPARE(colourOf(page->serverMs()), colour);
}

void TestQualityPage::tilesTrendAndSubLine()
{
    ServiceHistory& yt = health->svc->entry("www.youtube.com");
    // A day holds its date, successes, checks, latency sum and number of latencies. The 24th is
    // outside the window, so its large sum must not show up in the trend.
    yt.days = {{"2024-03-24", 5, 5, 9000, 5}, {"2024-03-26", 3, 4, 450, 3}, {"2024-03-31", 1, 1, 30, 1}};
    // The first drop began at 23:59 on the day before the window and is left out. The second began
    // at midnight on the first day and counts, as does the third with its zero end, which makes 2.
    yt.drops = {{at(-7, 23, 59), at(0, 1, 0)}, {at(-6, 0, 0), at(-6, 0, 1)}, {at(0, 9, 0), 0}};
    health->svc->entry("www.google.com").days = {{"2024-03-26", 0, 3, 0, 0}, {"2024-03-31", 2, 2, 299, 2}};
    health->net->record("eth:192.0.2.1", "Ethernet · 192.0.2.1", false, at(0, 11, 0), 8, 8, 40);
    // YouTube failed in this run; the others were not probed in it.
    health->model->onServicesProbed({-1}, false, QString());
    // The failed probe of this run has to win over the history of the same day: the first tile
    // reads off although today has a stored mean of 30 ms.
    fill();
    QCOMPARE(page->sub()->text(), "7 days · 2 drops · 1 network");
    QStringList values, colours;
    for (const auto& [name, value] : page->tiles()) {
        values << value->text();
        colours << colourOf(value);
    }
    // Google: today's mean from the history, 299 over 2, truncated.
    QCOMPARE(values, (QStringList{"off", "149", "—", "—", "—", "—", "—", "—"}));
    QCOMPARE(colours.mid(0, 3), (QStringList{"#F87171", "#4ADE80", "#A1A1AA"}));
    QCOMPARE(page->tiles()[7].first->text(), "Cloudflare");
    QStringList labels;
    QList<int> trend;
    for (const ChartDay& d : page->trend()->days) {
        labels << d.label;
        trend << d.value;
    }
    // The trend has an entry for each of the seven days, and -1 fills those without a latency, so
    // the dates stay evenly spaced.
    QCOMPARE(labels, (QStringList{"25", "26", "27", "28", "29", "30", "31"}));
    // 26th: 450 over 3 (Google's failed day adds nothing); 31st: 329 over 3.
    QCOMPARE(trend, (QList<int>{-1, 150, -1, -1, -1, -1, 109}));
}

void TestQualityPage::tilesAndRowsOpenPages()
{
    QCOMPARE(page->tileFrames().size(), 8);
    for (QFrame* tile : page->tileFrames())
        QVERIFY(host->click(tile));
    // The eight tiles share one target, so eight equal ids are expected, one for each click.
    QCOMPARE(opened, QList<OrvoUi::PageId>(8, OrvoUi::PageId::Health));
    // Emptied so that the clicks on the rows are compared on their own.
    opened.clear();
    // The host lists the items in the order they were made: the tiles take 0 to 7 and the three
    // rows 8 to 10. Another clickable item on the page would shift these positions.
    QCOMPARE(host->actions.size(), 11);
    for (int i = 8; i < 11; ++i)
        QVERIFY(host->click(host->actions[i].row));
    QCOMPARE(opened, (QList<OrvoUi::PageId>{OrvoUi::PageId::Health, OrvoUi::PageId::Networks,
                                            OrvoUi::PageId::History}));
}

QTEST_MAIN(TestQualityPage)
#include "test-quality-page.moc"
