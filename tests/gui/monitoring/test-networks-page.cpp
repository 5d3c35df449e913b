// The network comparison page on a fixture history: the current network
// first and marked, the others by last use with their delta against it in
// its colours, the sample bars, the tooltips, and the empty and singular
// summaries.
#include "gui/monitoring/pages/networks-page.h"
#include "gui/widgets/sparkline.h"

#include "tests/gui/monitoring/page-fixtures.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using HealthFixture::at;
using namespace PageFixture;

// Fills the page through the model instead of with ready-made figures. sample() records probes in
// health->net, fill() asks the model for the figures at the time of HealthClock and hands them to
// the page, and the tests read texts, colours, bars and tooltips back from the widgets. health,
// host and page are built anew for each test, in that order, while the home directory is prepared
// once for the whole run.
class TestNetworksPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepare(home); }
    void init();
    void cleanup();
    void rowsAgainstTheCurrentNetwork();
    void emptyAndSingular();

private:
    void fill() { page->fill(health->model->networkFigures(HealthClock::now())); }
    // Each probe has 8 checks, of which ok succeeded; an avg of -1 goes with a full failure. The
    // Wi-Fi flag follows from the id prefix, so the two cannot disagree.
    void sample(const QString& id, const QString& label, qint64 t, int ok, int avg)
    {
        health->net->record(id, label, id.startsWith("wifi:"), t, ok, 8, avg);
    }

    QTemporaryDir home;
    std::unique_ptr<Health> health;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<NetworksPage> page;
};

void TestNetworksPage::init()
{
    health = std::make_unique<Health>(home);
    health->net->load();
    host = std::make_unique<RecordingHost>();
    page = std::make_unique<NetworksPage>(host->host);
}

void TestNetworksPage::cleanup()
{
    // The page was built on the host, so it goes first, and the model goes last.
    page.reset();
    host.reset();
    health.reset();
}

void TestNetworksPage::rowsAgainstTheCurrentNetwork()
{
    // The probes are entered out of time order, so the expected rows can come only from sorting by
    // last use and not from the order of recording.
    sample("wifi:Cafe", "Wi-Fi · Cafe", at(-4, 9, 0), 8, 80);
    sample("eth:192.0.2.1", "Ethernet · 192.0.2.1", at(0, 10, 0), 8, 100);
    sample("eth:192.0.2.1", "Ethernet · 192.0.2.1", at(0, 11, 0), 8, 101);
    sample("wifi:Home", "Wi-Fi · Home", at(-1, 20, 0), 8, 126);
    sample("eth:203.0.113.9", "Ethernet · 203.0.113.9", at(-5, 9, 0), 0, -1);
    sample("eth:203.0.113.9", "Ethernet · 203.0.113.9", at(-5, 9, 10), 0, -1);
    sample("eth:198.51.100.1", "Ethernet · 198.51.100.1", at(-2, 9, 0), 8, 151);
    sample("wifi:Hotel", "Wi-Fi · Hotel", at(-3, 9, 0), 8, 74);
    fill();
    QCOMPARE(page->summary()->text(), "6 networks · current: Ethernet · 192.0.2.1");
    const QList<QWidget*> rows = widgetsOf(page->list());
    QCOMPARE(rows.size(), 6);
    // Each line holds the four label texts, then the colours of the latency and of the delta. The
    // current average is 100.5 cut to 100, so 126 is 26 slower and past the band of 25, while 80
    // is only 20 faster and shows ≈.
    const QList<QStringList> expected = {
        {"Ethernet · 192.0.2.1", "100 ms", "100% · 2", "current", "#4ADE80", "#FDBA74"},
        {"Wi-Fi · Home", "126 ms", "100% · 1", "+26 ms", "#4ADE80", "#FB923C"},
        {"Ethernet · 198.51.100.1", "151 ms", "100% · 1", "+51 ms", "#FACC15", "#F87171"},
        {"Wi-Fi · Hotel", "74 ms", "100% · 1", "-26 ms", "#4ADE80", "#4ADE80"},
        {"Wi-Fi · Cafe", "80 ms", "100% · 1", "≈", "#4ADE80", "#A1A1AA"},
        {"Ethernet · 203.0.113.9", "offline", "0% · 2", "—", "#F87171", "#A1A1AA"},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QList<QLabel*> l = labelsIn(rows[i]);
        const QStringList shown = textsOf(l) + QStringList{colourOf(l[1]), colourOf(l[3])};
        QCOMPARE(shown, expected[i]);
    }
    QCOMPARE(itemOf<Sparkline>(rows[0], 1)->samples, (QList<int>{100, 101}));
    QCOMPARE(itemOf<Sparkline>(rows[5], 1)->samples, (QList<int>{-1, -1}));
    QCOMPARE(rows[0]->toolTip(), "Last used 31.03 11:00 · 2 probes");
    QCOMPARE(rows[1]->toolTip(), "Last used 30.03 20:00 · 1 probes");
}

void TestNetworksPage::emptyAndSingular()
{
    health->network = {};
    fill();
    QCOMPARE(page->summary()->text(), "0 networks · current: detecting…");
    QList<QWidget*> rows = widgetsOf(page->list());
    // The empty list still holds one widget, a plain label with the hint, so the count alone does
    // not tell it from a list with one network.
    QCOMPARE(rows.size(), 1);
    QVERIFY(qobject_cast<QLabel*>(rows[0])->text().startsWith("No networks recorded yet."));
    QCOMPARE(colourOf(rows[0]), "#A1A1AA");
    health->network = {"eth:192.0.2.1", "192.0.2.1", false};
    sample("eth:192.0.2.1", "Ethernet · 192.0.2.1", at(0, 11, 0), 8, 40);
    fill();
    // The network cannot be told now: the last one known stays current.
    health->network = {};
    fill();
    // No event loop runs between the fills, so widgets queued for deletion by the earlier ones
    // would still exist and could be counted as rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(page->summary()->text(), "1 network · current: Ethernet · 192.0.2.1");
    rows = widgetsOf(page->list());
    QCOMPARE(rows.size(), 1);
    // The last label of a row is the delta, which carries the mark of the current network.
    QCOMPARE(labelsIn(rows[0]).last()->text(), "current");
}

QTEST_MAIN(TestNetworksPage)
#include "test-networks-page.moc"
