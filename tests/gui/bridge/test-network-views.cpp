// The network and quality views against the network comparison and quality
// pages filled from the same model and stores at the same moment, the view's
// own network rule (a new network becomes current, the label stays), the
// empty stores, JSON types, and trend days across a month boundary.
#include "gui/base/text-translation.h"
#include "gui/bridge/network-views.h"
#include "gui/monitoring/pages/networks-page.h"
#include "gui/monitoring/pages/quality-page.h"
#include "gui/widgets/latency-trend.h"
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

// Fills the networks page and the quality page from one health model, asks the view for JSON from
// the same model, and compares the two field by field: texts, colours, chart samples and trend
// days. The page gets its figures through fill(), while the view fetches its own, so a difference
// in wording, order or rounding on either side fails a test. Each test gets new stores from
// init(). The view reads its quality inputs through a callback onto the inputs member, so a test
// may set them after the view exists.
QJsonObject parsed(const QString& json)
{
    // Accepts compact JSON only: a line break or a quote followed by colon and space, as indented
    // output has, gives an empty object, which fails the callers' key checks. Line breaks inside a
    // value do not trip it, since JSON escapes them.
    if (json.contains('\n') || json.contains("\": ")) return {};
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QualityInputs serverSide()
{
    QualityInputs in;
    in.protocolLabel = QStringLiteral("OWG");
    in.latencyHost = QStringLiteral("192.0.2.10");
    in.serverDisplayName = QStringLiteral("Home");
    in.serverLatency = 180;
    return in;
}

} // namespace

// The temporary folder lasts for the whole run, but the model, host and view are rebuilt for each
// test, because a model remembers which network is current.
class TestNetworkViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepare(home); }
    void init();
    void cleanup();
    void networksViewIsThePage();
    void newNetworkIsCurrentLabelStays();
    void qualityViewIsThePage_data();
    void qualityViewIsThePage();
    void emptyStores();

private:
    // The id prefix sets the Wi-Fi flag, so an id without "wifi:" counts as wired. Each sample
    // stands for 8 probes, of which ok were answered.
    void sample(const QString& id, const QString& label, qint64 t, int ok, int avg)
    {
        health->net->record(id, label, id.startsWith("wifi:"), t, ok, 8, avg);
    }

    QTemporaryDir home;
    std::unique_ptr<Health> health;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<NetworkViews> views;
    QualityInputs inputs;
};

void TestNetworkViews::init()
{
    health = std::make_unique<Health>(home);
    health->svc->load();
    health->net->load();
    host = std::make_unique<RecordingHost>();
    inputs = {};
    // The lambda captures this and reads inputs when it is called, not now; the default values set
    // above serve tests that never touch them.
    views = std::make_unique<NetworkViews>(health->model.get(), [this] { return inputs; });
}

void TestNetworkViews::cleanup()
{
    // The view was given the model's bare pointer, so it has to go before health.
    views.reset();
    host.reset();
    health.reset();
    // The language switch is global: left at 1 by the Russian row, it would translate the texts of
    // the next test.
    uiRussian = 0;
}

void TestNetworkViews::networksViewIsThePage()
{
    sample("wifi:Cafe", "Wi-Fi · Cafe", at(-4, 9, 0), 8, 80);
    sample("eth:192.0.2.1", "Ethernet · 192.0.2.1", at(0, 10, 0), 8, 100);
    sample("eth:192.0.2.1", "Ethernet · 192.0.2.1", at(0, 11, 0), 6, 101);
    sample("wifi:Home", "Wi-Fi · Home", at(-1, 20, 0), 8, 126);
    // No probe answered: -1 stands in place of an average, as there is nothing to average.
    sample("eth:203.0.113.9", "Ethernet · 203.0.113.9", at(-5, 9, 0), 0, -1);
    sample("eth:198.51.100.1", "Ethernet · 198.51.100.1", at(-2, 9, 0), 8, 151);
    sample("wifi:Hotel", "Wi-Fi · Hotel", at(-3, 9, 0), 8, 74);
    NetworksPage page(host->host);
    page.fill(health->model->networkFigures(HealthClock::now()));

    const QJsonObject view = parsed(views->networksJson());
    QCOMPARE(view.keys(), (QStringList{"networks", "summary"}));
    QCOMPARE(view["summary"].toString(), page.summary()->text());
    const QJsonArray networks = view["networks"].toArray();
    const QList<QWidget*> rows = widgetsOf(page.list());
    QCOMPARE(networks.size(), 6);
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < rows.size(); ++i) {
        const QList<QLabel*> l = labelsIn(rows[i]);
        const QJsonObject n = networks[i].toObject();
        // A row's labels come in the order label, ms, sub, delta, so l[1] and l[3] are the two
        // whose colours the JSON carries. Reordering or adding a label in the row breaks this
        // comparison.
        QCOMPARE((QStringList{n["label"].toString(), n["ms"].toString(), n["sub"].toString(),
                              n["delta"].toString(), n["msCol"].toString(), n["deltaCol"].toString()}),
                 (textsOf(l) + QStringList{colourOf(l[1]), colourOf(l[3])}));
        QList<int> hist;
        for (const QJsonValue& v : n["hist"].toArray()) {
            // toInt() turns a string into 0 without complaint, so the JSON type is checked first.
            QVERIFY(v.isDouble());
            hist << v.toInt();
        }
        QCOMPARE(hist, itemOf<Sparkline>(rows[i], 1)->samples);
    }
    // The current network leads the list although Cafe was recorded before it.
    QCOMPARE(networks[0]["delta"].toString(), "current");
    // 8 + 6 answered of 16 is 87.5%, shown as 87%: the fraction is cut, not rounded.
    QCOMPARE(networks[0]["sub"].toString(), "87% · 2");
    QVERIFY(networks[0]["ms"].isString());
}

void TestNetworkViews::newNetworkIsCurrentLabelStays()
{
    sample("eth:192.0.2.1", "Ethernet · 192.0.2.1", at(0, 10, 0), 8, 100);
    sample("wifi:Home", "Wi-Fi · Home", at(-1, 20, 0), 8, 126);
    health->model->networkFigures(HealthClock::now()); // the page was shown
    health->network = {"wifi:Train", "Train", true};
    const QJsonObject view = parsed(views->networksJson());
    // The id moves to the new network while the summary below keeps the earlier label. Nothing was
    // recorded under wifi:Train, so no row is the current one and each delta is a dash.
    QCOMPARE(health->model->currentNetId(), "wifi:Train");
    QCOMPARE(view["summary"].toString(), "2 networks · current: Ethernet · 192.0.2.1");
    for (const QJsonValue& n : view["networks"].toArray())
        QCOMPARE(n["delta"].toString(), "—");
}

void TestNetworkViews::qualityViewIsThePage_data()
{
    QTest::addColumn<bool>("russian");
    QTest::newRow("English") << false;
    QTest::newRow("Russian") << true;
}

void TestNetworkViews::qualityViewIsThePage()
{
    QFETCH(bool, russian);
    uiRussian = russian ? 1 : 0;
    ServiceHistory& yt = health->svc->entry("www.youtube.com");
    // Today is 2024-03-31 here, so the seven days start on 03-25: the slow day of 03-24, with a
    // mean of 9000 / 5 = 1800, lies just outside and must not count.
    yt.days = {{"2024-03-24", 5, 5, 9000, 5}, {"2024-03-26", 3, 4, 450, 3}, {"2024-03-31", 1, 1, 30, 1}};
    // Drops at the window's edges: one begins a minute before the window and ends inside it, one
    // lasts a minute from midnight of its first day, and one has 0 for its end time.
    yt.drops = {{at(-7, 23, 59), at(0, 1, 0)}, {at(-6, 0, 0), at(-6, 0, 1)}, {at(0, 9, 0), 0}};
    health->svc->entry("www.google.com").days = {{"2024-03-26", 0, 3, 0, 0}, {"2024-03-31", 2, 2, 299, 2}};
    health->svc->entry("telegram.org").days = {{"2024-03-31", 8, 8, 2800, 8}};
    sample("eth:192.0.2.1", "Ethernet · 192.0.2.1", at(0, 11, 0), 8, 40);
    sample("wifi:Home", "Wi-Fi · Home", at(-1, 11, 0), 8, 40);
    // The result list has one entry: -1 for the first service gives the "off" tile checked below,
    // and the other services get no result from this run.
    health->model->onServicesProbed({-1}, false, QString());
    inputs = serverSide();
    QStringList names;
    for (const HealthService& s : health->model->healthServices())
        names << s.label;
    QualityPage page(host->host, names, [](OrvoUi::PageId) {});
    page.fill(health->model->qualityFigures(inputs, HealthClock::now()));

    const QJsonObject view = parsed(views->qualityJson());
    QCOMPARE(view.keys(),
             (QStringList{"hero", "heroCol", "sub", "tiles", "trend", "tunnel", "tunnelMs", "tunnelMsCol"}));
    QCOMPARE(
        (QStringList{view["hero"].toString(), view["heroCol"].toString(), view["sub"].toString(),
                     view["tunnel"].toString(), view["tunnelMs"].toString(), view["tunnelMsCol"].toString()}),
        (QStringList{page.hero()->text(), colourOf(page.hero()), page.sub()->text(),
                     page.serverLabel()->text(), page.serverMs()->text(), colourOf(page.serverMs())}));
    const QJsonArray tiles = view["tiles"].toArray();
    QCOMPARE(tiles.size(), page.tiles().size());
    for (int i = 0; i < tiles.size(); ++i) {
        const auto& [name, value] = page.tiles()[i];
        QVERIFY(tiles[i]["v"].isString());
        QCOMPARE(
            (QStringList{tiles[i]["name"].toString(), tiles[i]["v"].toString(), tiles[i]["col"].toString()}),
            (QStringList{name->text(), value->text(), colourOf(value)}));
    }
    const QJsonArray trend = view["trend"].toArray();
    QCOMPARE(trend.size(), 7);
    for (int d = 0; d < 7; ++d) {
        QCOMPARE(trend[d]["label"].toString(), page.trend()->days[d].label);
        QVERIFY(trend[d]["ms"].isDouble());
        QCOMPARE(trend[d]["ms"].toInt(), page.trend()->days[d].value);
    }
    QCOMPARE(tiles[0]["v"].toString(), russian ? "офф" : "off");
    // 2800 ms over 8 answers is 350.
    QCOMPARE(tiles[2]["v"].toString(), "350"); // not probed in this run: today's mean
    QCOMPARE(view["tunnel"].toString(), "OWG · 192.0.2.10");
}

void TestNetworkViews::emptyStores()
{
    const QJsonObject networks = parsed(views->networksJson());
    // toArray() gives an empty array for a missing key too, so isArray() is what proves the key is
    // there.
    QVERIFY(networks["networks"].isArray() && networks["networks"].toArray().isEmpty());
    QCOMPARE(networks["summary"].toString(), "0 networks · current: detecting…");
    // The quality view across a month boundary, before the page ever existed.
    HealthFixture::FixedClock clock(HealthFixture::noon().addDays(2));
    const QJsonObject quality = parsed(views->qualityJson());
    QCOMPARE(quality["hero"].toString(), "No history yet");
    QCOMPARE(quality["heroCol"].toString(), "#A1A1AA");
    QCOMPARE(quality["sub"].toString(), "7 days · 0 drops · 0 networks");
    QCOMPARE(quality["tunnelMs"].toString(), "…");
    const QJsonArray tiles = quality["tiles"].toArray();
    QCOMPARE(tiles.size(), 8);
    for (const QJsonValue& tile : tiles)
        QCOMPARE((QStringList{tile["v"].toString(), tile["col"].toString()}), (QStringList{"—", "#A1A1AA"}));
    QStringList labels;
    for (const QJsonValue& day : quality["trend"].toArray()) {
        labels << day["label"].toString();
        // The default of 0 makes a missing or textual ms fail, as a day without data has to be the
        // number -1.
        QCOMPARE(day["ms"].toInt(0), -1);
    }
    // Seven days ending today, oldest first: with the clock two days past 31 March, that is 27
    // March to 2 April.
    QCOMPARE(labels, (QStringList{"27", "28", "29", "30", "31", "01", "02"}));
}

QTEST_MAIN(TestNetworkViews)
#include "test-network-views.moc"
