// The health model: statistics, baselines per server and service in the
// settings store, what is recorded when, and the refresh texts.
#include "gui/base/text-translation.h"
#include "gui/monitoring/health-model.h"

#include "tests/gui/monitoring/health-fixtures.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Serves as the server key for the stored baselines. Its slashes act as group separators in
// QSettings, so a baseline lies several groups deep, while childGroups() at the top still lists
// "healthBaseline".
const QString kServer = QStringLiteral("/home/user/.config/ORVO/servers/server-1.json");

// Gives one equal result per service. The 8 has to match the length of the model's fixed list,
// because results are assigned by position.
QList<int> all(int ms)
{
    return QList<int>(8, ms);
}

} // namespace

// The model is given raw pointers to both stores and a callback that reads `network`. The stores
// are declared before the model, so at destruction the model goes first and never outlives what it
// points to.
class TestHealthModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fixedList();
    void baselineIsMedianOfFirstThree();
    void nothingRecordedUnlessThroughTheTunnel_data();
    void nothingRecordedUnlessThroughTheTunnel();
    void historyKeepsForty();
    void serverKeys();
    void shortResultList();
    void resetForgetsBaselines();
    void networkSampleOfARun();
    void unknownNetworkKeepsTheLastOne();
    void refreshTexts();

private:
    QTemporaryDir home;
    std::unique_ptr<ServiceHistoryStore> svc;
    std::unique_ptr<NetworkHistoryStore> net;
    std::unique_ptr<HealthModel> model;
    std::unique_ptr<HealthFixture::FixedClock> clock;
    NetworkIdentity network;
};

void TestHealthModel::initTestCase()
{
    // Has to run before the first QSettings is used: init() clears the default settings before
    // each test, and that must hit the temporary folder, not the settings of whoever runs the
    // test.
    OrvoTest::isolateUserFolders(home);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestHealthModel::init()
{
    // Baselines and the "proxyOnly" flag live in the settings and would carry over. The "proxy
    // only" row leaves that flag on, which would stop the later tests from recording anything.
    QSettings().clear();
    QFile::remove(home.filePath("svc.json"));
    QFile::remove(home.filePath("net.json"));
    svc = std::make_unique<ServiceHistoryStore>(home.filePath("svc.json"));
    net = std::make_unique<NetworkHistoryStore>(home.filePath("net.json"));
    network = {"eth:192.0.2.254", "192.0.2.254", false};
    // The callback returns the member's current value at each call, so a test changes the network
    // between two runs by assigning `network`, without building a new model.
    model = std::make_unique<HealthModel>(svc.get(), net.get(), [this] { return network; });
    model->initHealthServices();
    clock = std::make_unique<HealthFixture::FixedClock>();
}

void TestHealthModel::cleanup()
{
    clock.reset();
    // The language switch is global. It is put back here and not at the end of the test that sets
    // it, because a failing QCOMPARE returns early, while cleanup() still runs.
    uiRussian = 0;
}

void TestHealthModel::fixedList()
{
    const QList<HealthService>& s = model->healthServices();
    QStringList labels;
    for (const HealthService& x : s)
        labels << x.label;
    QCOMPARE(labels, (QStringList{"YouTube", "Google", "Telegram", "Claude", "Notion", "Instagram",
                                  "Wikipedia", "Cloudflare"}));
    QCOMPARE(s.last().host, "1.1.1.1");
    for (const HealthService& x : s) {
        QCOMPARE(x.port, 443);
        // -2 means not probed yet, which differs from -1, a failed probe. For the baseline, -1
        // means that none has been established.
        QCOMPARE(x.lastMs, -2);
        QCOMPARE(x.baseline, -1);
    }
    // A second call must rebuild the list rather than append to it, so there are still 8 probe
    // targets and not 16.
    model->initHealthServices();
    QCOMPARE(model->probeTargets().size(), 8);
}

void TestHealthModel::baselineIsMedianOfFirstThree()
{
    // The failure is counted as a probe but gives no baseline sample. The samples are therefore
    // 80, 60 and 70, whose median is 70, with 4 probes in total and 3 of them successful.
    for (int r : {80, -1, 60, 70})
        model->onServicesProbed({r}, true, kServer);
    const HealthService& yt = model->healthServices()[0];
    QCOMPARE(yt.baseline, 70);
    QCOMPARE(QSettings().value("healthBaseline/" + kServer + "/www.youtube.com").toInt(), 70);
    QCOMPARE(yt.total, 4);
    QCOMPARE(yt.ok, 3);
    // Fixed from then on.
    model->onServicesProbed({10}, true, kServer);
    // The tenth of a second's worth of history does not move it: a median over the latest three
    // successes, 60, 70 and 10, would have given 60.
    QCOMPARE(model->healthServices()[0].baseline, 70);
}

void TestHealthModel::nothingRecordedUnlessThroughTheTunnel_data()
{
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<bool>("proxyOnly");
    QTest::newRow("no tunnel") << false << false;
    QTest::newRow("proxy only") << true << true;
}

// Three successes would be enough for a baseline of 60, so a baseline of -1 here shows that
// recording was held back, not that samples were lacking. The live figures (total, ok, last
// result, history) are still updated in both rows.
void TestHealthModel::nothingRecordedUnlessThroughTheTunnel()
{
    QFETCH(bool, tunnelUp);
    QFETCH(bool, proxyOnly);
    QSettings().setValue("proxyOnly", proxyOnly);
    for (int r : {50, 60, 70, -1})
        model->onServicesProbed(all(r), tunnelUp, kServer);
    const HealthService& s = model->healthServices()[1];
    QCOMPARE(s.total, 4);
    QCOMPARE(s.ok, 3);
    QCOMPARE(s.lastMs, -1);
    QCOMPARE(s.history, (QList<int>{50, 60, 70, -1}));
    QCOMPARE(s.baseline, -1);
    QVERIFY(s.baselineSamples.isEmpty());
    QVERIFY(!QSettings().childGroups().contains("healthBaseline"));
    QVERIFY(svc->histories().isEmpty());
    QVERIFY(net->networks().isEmpty());
    // init() removed both files, so their absence shows that the runs wrote nothing, in addition
    // to the empty histories in memory.
    QVERIFY(!QFile::exists(svc->path()));
    QVERIFY(!QFile::exists(net->path()));
}

void TestHealthModel::historyKeepsForty()
{
    // The 41 results are 0 to 40. The limit of 40 pushes out the oldest, 0, which leaves 1 to 40.
    // History is kept without a tunnel too, hence the false.
    for (int i = 0; i < 41; ++i)
        model->onServicesProbed({i}, false, kServer);
    const QList<int> h = model->healthServices()[0].history;
    QCOMPARE(h.size(), 40);
    QCOMPARE(h.first(), 1);
    QCOMPARE(h.last(), 40);
}

// An empty server name is stored under "default". Samples belong to one server: after the switch
// the median is taken from 100, 110 and 120 alone, giving 110, with nothing left over from 30, 40
// and 50.
void TestHealthModel::serverKeys()
{
    for (int r : {30, 40, 50})
        model->onServicesProbed({r}, true, QString());
    QCOMPARE(QSettings().value("healthBaseline/default/www.youtube.com").toInt(), 40);
    for (int r : {100, 110, 120})
        model->onServicesProbed({r}, true, kServer);
    QCOMPARE(model->healthServices()[0].baseline, 110);
    // Back on the first server: its baseline is found again without new samples.
    model->onServicesProbed({-1}, true, QString());
    // The run that switched back was a failure and added no sample, so the 40 can only have come
    // from the settings store.
    QCOMPARE(model->healthServices()[0].baseline, 40);
    QCOMPARE(model->healthServices()[0].baselineKey, "default");
}

// Results are matched to services by index. A list that is too short leaves the remaining services
// untouched, still at -2 with no probes counted. In one that is too long, the four results past
// the eighth service are ignored.
void TestHealthModel::shortResultList()
{
    model->onServicesProbed({20, 30}, false, kServer);
    QCOMPARE(model->healthServices()[1].lastMs, 30);
    QCOMPARE(model->healthServices()[2].lastMs, -2);
    QCOMPARE(model->healthServices()[2].total, 0);
    model->onServicesProbed(QList<int>(12, 5), false, kServer);
    QCOMPARE(model->healthServices()[7].total, 1);
}

void TestHealthModel::resetForgetsBaselines()
{
    for (int r : {30, 40, 50})
        model->onServicesProbed(all(r), true, kServer);
    QCOMPARE(model->healthServices()[3].baseline, 40);
    // Clears both the stored baselines and those in memory, but keeps the server key. The next
    // three successes, 90, 70 and 80, then set a new baseline of 80 for the same server.
    model->resetHealthBaseline();
    QVERIFY(!QSettings().childGroups().contains("healthBaseline"));
    for (const HealthService& s : model->healthServices()) {
        QCOMPARE(s.baseline, -1);
        QVERIFY(s.baselineSamples.isEmpty());
        QCOMPARE(s.baselineKey, kServer);
    }
    QCOMPARE(HealthModel::resetToastText(), "Baseline reset — re-measuring");
    for (int r : {90, 70, 80})
        model->onServicesProbed(all(r), true, kServer);
    QCOMPARE(model->healthServices()[3].baseline, 80);
}

void TestHealthModel::networkSampleOfARun()
{
    // The average covers the successful probes alone: (50 + 51 + 100) / 3 = 67, with 3 of 8
    // successful. The run after it fails entirely and is still stored as a sample, with average
    // -1, which netAverage() leaves out, so the network stays at 67.
    model->onServicesProbed({50, -1, 51, -1, -1, -1, -1, 100}, true, kServer);
    model->onServicesProbed(all(-1), true, kServer);
    const NetworkRecord r = net->networks().value("eth:192.0.2.254");
    QCOMPARE(r.samples.size(), 2);
    QCOMPARE(r.samples[0].avg, 67);
    QCOMPARE(r.samples[0].ok, 3);
    QCOMPARE(r.samples[0].total, 8);
    QCOMPARE(r.samples[1].avg, -1);
    QCOMPARE(r.samples[1].ok, 0);
    QCOMPARE(r.netAverage(), 67);
    QCOMPARE(r.lastSeen, clock->now.toSecsSinceEpoch());
    QCOMPARE(r.label, "Ethernet · 192.0.2.254");
    QCOMPARE(model->currentNetId(), "eth:192.0.2.254");
    // Both files were written; the day records counted every service.
    QVERIFY(QFile::exists(net->path()));
    // A second store reads the file afresh, so these checks cover what was written to disk and not
    // the first store's memory. Both runs fall on the same day and share one day record, hence a
    // total of 2.
    ServiceHistoryStore reread(svc->path());
    reread.load();
    QCOMPARE(reread.histories().size(), 8);
    QCOMPARE(reread.histories().value("www.youtube.com").days[0].total, 2);
    // The label follows the interface language.
    uiRussian = 1;
    // The label is built from the name and not from the id: with an empty name it becomes the
    // mobile network text, although the id still begins with "eth:". The new label replaces the
    // one stored under that id.
    network = {"eth:192.0.2.254", "", false};
    model->onServicesProbed(all(10), true, kServer);
    QCOMPARE(net->networks().value("eth:192.0.2.254").label, "Мобильная сеть");
}

void TestHealthModel::unknownNetworkKeepsTheLastOne()
{
    model->onServicesProbed(all(10), true, kServer);
    // An empty identity adds no sample, so the count stays at 1, and the last known network stays
    // current instead of being cleared.
    network = {};
    model->onServicesProbed(all(10), true, kServer);
    QCOMPARE(net->networks().value("eth:192.0.2.254").samples.size(), 1);
    QCOMPARE(model->currentNetId(), "eth:192.0.2.254");
    model->refreshHealthTexts(true);
    QCOMPARE(model->healthNetText(), "Network: Ethernet · 192.0.2.254");
    // Noting an identity moves the current id at once, but the label stays that of the earlier
    // network at this point.
    model->noteNetworkId({"wifi:Cafe", "Cafe", true});
    QCOMPARE(model->currentNetId(), "wifi:Cafe");
    QCOMPARE(model->currentNetLabel(), "Ethernet · 192.0.2.254");
}

void TestHealthModel::refreshTexts()
{
    network = {};
    // With no probes at all the uptime reads 100% and not 0%, and the missing latency is shown as
    // "…". Without a tunnel the comparison text is "direct", whatever baselines exist.
    HealthPageFigures f = model->refreshHealthTexts(false);
    QCOMPARE(model->healthSummaryText(), "On air 100% — 8 services probed direct");
    QCOMPARE(model->healthNetText(), "Network: detecting…");
    QCOMPARE(model->healthBaseText(), "No tunnel — probes go direct");
    QCOMPARE(model->healthBaseColour(), "#A1A1AA");
    for (const HealthService& s : model->healthServices()) {
        QCOMPARE(s.msText, "…");
        QCOMPARE(s.upText, "100%");
        QCOMPARE(s.baseText, "direct");
    }
    network = {"wifi:Home", "Home", true};
    // The median of 40, 50 and 60 gives a baseline of 50. The last result, 60, is 10 ms above it,
    // close enough to count as being at baseline.
    for (int r : {40, 50, 60})
        model->onServicesProbed(all(r), true, kServer);
    f = model->refreshHealthTexts(true);
    QCOMPARE(f.rows.size(), 8);
    QCOMPARE(model->healthNetText(), "Network: Wi-Fi · Home");
    QCOMPARE(model->healthBaseText(), "All services at baseline");
    QCOMPARE(model->healthServices()[0].msText, "60 ms");
    QCOMPARE(model->healthServices()[0].baseText, "base 50 ms");
}

// Runs with a QCoreApplication, so the model has to work without widgets. The .moc include below
// is needed because a Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestHealthModel)
#include "test-health-model.moc"
