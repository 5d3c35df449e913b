// The health pages inside the real window: pages 33 to 36 registered with
// their hooks, service runs paced only while page 33 is on screen, results
// recorded only through the tunnel, the quality page probing every server,
// the baseline reset; and screenshots of the four pages in both themes from
// fixture histories (build/screenshots/health-*.png).
#include "gui/app/mainwindow.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/monitoring/pages/health-page.h"
#include "gui/monitoring/pages/history-page.h"
#include "gui/monitoring/pages/networks-page.h"
#include "gui/monitoring/pages/quality-page.h"
#include "gui/profiles/server-store.h"
#include "gui/shell/interface-startup.h"

#include "tests/gui/app/window-fixture.h"
#include "tests/gui/monitoring/health-fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <memory>

using HealthFixture::at;

namespace {

const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);
// The same id and label are among the fixture networks, so the networks page can show the current
// network beside its own history.
const NetworkIdentity kOffice{QStringLiteral("eth:192.0.2.1"), QStringLiteral("192.0.2.1"), false};

// What the scripted probes were asked for; they run on the pool's threads.
std::atomic<int> serviceRuns{0};
// Counted up as a run starts, not when its results arrive, so a higher count alone does not mean
// that a page has been updated.
std::atomic<int> serverRuns{0};

// Fixed answers in place of real probing, with a different number for each kind of run: 38 for the
// current server and 42 for the server list. A test can tell from the number on screen which run
// put it there.
LatencyProbes::Measures scripted()
{
    LatencyProbes::Measures m;
    m.current = [](const QString&, int) { return 38; };
    m.servers = [](const QList<ServerProbeTarget>& targets, const ServerLatencyReport&) {
        ++serverRuns;
        QMap<QString, int> out;
        for (const ServerProbeTarget& t : targets)
            out.insert(t.path, 42);
        return out;
    };
    m.services = [](const QList<ServiceProbeTarget>& targets) {
        ++serviceRuns;
        // One answer per service in the order of the targets, where -1 is a failed probe. Only the
        // sixth fails, so a run gives 7 of 8, or 87.5%, which the summaries show as 87%.
        static const int results[] = {48, 52, 61, 140, 95, -1, 75, 12};
        QList<int> out;
        for (qsizetype i = 0; i < targets.size(); ++i)
            out << results[i % 8];
        return out;
    };
    return m;
}

// The seven-day window of every service and three networks, around the fixture's noon.
void writeFixtureHistories()
{
    ServiceHistoryStore svc;
    svc.load();
    const QStringList hosts = {"www.youtube.com", "www.google.com",    "telegram.org",      "claude.ai",
                               "www.notion.so",   "www.instagram.com", "www.wikipedia.org", "1.1.1.1"};
    const int mean[] = {48, 52, 61, 140, 95, 180, 75, 12};
    for (int s = 0; s < hosts.size(); ++s) {
        ServiceHistory& h = svc.entry(hosts[s]);
        // k runs from the oldest day to the fixture's today: k = 0 is six days back and k = 6 is
        // the day of noon() itself.
        for (int k = 0; k < 7; ++k) {
            if (s == 2 && k == 2) continue; // a day without records
            // Mostly clean days, a few with some failures, Instagram poor, one bad day.
            const int total = 360;
            // The remainder is 0 on exactly one of the seven days for each service, so the four
            // failures fall on different days: k = 0 for the first service, k = 3 for the second.
            // The two lines below override it.
            int failed = (s * 5 + k * 3) % 7 == 0 ? 4 : 0;
            // Failures grow from 40 on the oldest day to 64 on the newest, out of 360, so this
            // service is poor all week.
            if (s == 5) failed = 40 + 4 * k;
            // The one bad day: 90 of 360 probes fail, leaving 75%.
            if (s == 4 && k == 4) failed = 90;
            const QString day = HealthFixture::noon().date().addDays(k - 6).toString("yyyy-MM-dd");
            const int ok = total - failed;
            // The fourth value is a sum of latencies, not a mean, and the count of good probes
            // after it is what it divides by. For the first service on day k = 0, 356 good probes
            // at 48 ms give 17088.
            h.days.append({day, ok, total, qint64(ok) * (mean[s] + 9 * ((k + s) % 5)), ok});
        }
    }
    // Days count back from the fixture's today, and the length is in seconds. The sixth service
    // has four of the drops, in keeping with its poor days.
    const struct
    {
        int service, day, hour, minutes, seconds;
    } drops[] = {{5, -6, 9, 12, 7503}, {5, -4, 18, 40, 119}, {3, -3, 8, 5, 45},
                 {1, -2, 22, 30, 300}, {5, -1, 7, 15, 900},  {4, -1, 13, 2, 62},
                 {0, 0, 9, 41, 30},    {5, 0, 10, 5, 185},   {6, 0, 11, 20, 0}};
    for (const auto& d : drops) {
        const qint64 start = at(d.day, d.hour, d.minutes);
        // A length of 0 stores 0 as the end, which leaves the drop without an end time; only the
        // last entry does so. The first one runs 7503 s from 09:12, so it ends at 11:17:03.
        svc.entry(hosts[d.service]).drops.append({start, d.seconds ? start + d.seconds : 0});
    }
    QVERIFY(svc.save());
    NetworkHistoryStore net;
    net.load();
    for (int i = 0; i < 48; ++i) {
        // The steady network: 8 of 8 in each run, with latencies scattered from 105 to 154 ms.
        net.record("wifi:Home", "Wi-Fi · Home", true, at(-3, 18, i), 8, 8, 105 + (i * 37) % 50);
        // Runs 0, 13, 26 and 39 reach only 6 of 8, and runs 0, 17 and 34 carry -1 for no latency.
        // The two patterns are independent, so run 17 has full success but no latency.
        net.record("eth:192.0.2.1", "Ethernet · 192.0.2.1", false, at(0, 9, i), i % 13 ? 8 : 6, 8,
                   i % 17 ? 55 + (i * 29) % 40 : -1);
    }
    // The poor network: every fifth run gets 0 of 8 and no latency, the others 7 of 8 at 240 ms or
    // more.
    for (int i = 0; i < 20; ++i)
        net.record("wifi:Hotel Marina", "Wi-Fi · Hotel Marina", true, at(-5, 21, i), i % 5 ? 7 : 0, 8,
                   i % 5 ? 240 + (i * 53) % 120 : -1);
}

} // namespace

// Each test builds its own window over scripted probes and a fixed clock, sets the tunnel state by
// hand, then shows a page and reads the texts its widgets or the shared model hold. Service runs
// finish on pool threads, so tests that need their results go through waitForServiceRun().
class TestMainWindowMonitoring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void healthPagesRegistered();
    void serviceRunsOnlyWhileThePageIsSeen();
    void recordedOnlyThroughTheTunnel_data();
    void recordedOnlyThroughTheTunnel();
    void qualityPageProbesEveryServer();
    void resetClearsBaselines();
    void screenshots();

private:
    void newWindow();
    QString addServer();
    void waitForServiceRun(int before);
    void useTheme(bool light);

    // Members are destroyed in reverse order: the window goes first, then the clock it reads, and
    // the folder holding its files last.
    QTemporaryDir root;
    std::unique_ptr<HealthFixture::FixedClock> clock;
    std::unique_ptr<MainWindow> window;
};

void TestMainWindowMonitoring::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    // Set before the first window exists, since the probes a window creates start from these
    // defaults.
    LatencyProbes::setDefaultMeasures(scripted());
    QVERIFY(QDir().mkpath(kShots));
}

void TestMainWindowMonitoring::init()
{
    WindowFixture::reset();
    // The recording test decides by whether these files exist, so one left by an earlier test or
    // data row would fail the rows that expect none.
    QFile::remove(svcHistoryPath());
    QFile::remove(netHistoryPath());
    clock = std::make_unique<HealthFixture::FixedClock>();
}

// Runs after a failed test too. The window goes before the clock so that it never outlives the
// fixed time, and the dark theme returns because the screenshots end in the light one.
void TestMainWindowMonitoring::cleanup()
{
    window.reset();
    clock.reset();
    useTheme(false);
}

void TestMainWindowMonitoring::newWindow()
{
    window = std::make_unique<MainWindow>();
    // No service runs here: its link would keep reporting the tunnel down,
    // and the tests set the tunnel state themselves.
    QObject::disconnect(&window->ipc, nullptr, window.get(), nullptr);
    // A fixed identity in place of the machine's own network, since the tests compare the
    // network's label word for word.
    window->monitoringSection->monitor->model().setIdentitySource([] { return kOffice; });
}

// Leaves the server in the settings and on disk, where it outlasts the local store. Callers run it
// before newWindow() and use the returned path as the server's key, both to follow it and to name
// its baselines.
QString TestMainWindowMonitoring::addServer()
{
    QSettings settings;
    ServerStore store(&settings);
    const QString path = store.writeServerFile(
        {{"protocol", "awg"}, {"serverIpv4AddrIn", "198.51.100.7"}, {"serverName", "Frankfurt"}});
    store.addToServerList(path);
    return path;
}

// The caller must read serviceRuns before showing the page, because showing it starts the run. The
// counter rises when the run begins, so the second wait covers its end and the last call delivers
// what is still queued for the window.
void TestMainWindowMonitoring::waitForServiceRun(int before)
{
    QTRY_VERIFY(serviceRuns > before);
    QTRY_VERIFY(!window->monitoringSection->monitor->probes()->servicesRunning());
    QCoreApplication::processEvents();
}

void TestMainWindowMonitoring::useTheme(bool light)
{
    // The theme is global state. The palette has to be switched before the style sheet is built
    // from it, and windows created afterwards pick up both.
    lightTheme = light;
    activePalette = light ? &kLightPalette : &kDarkPalette;
    qApp->setStyleSheet(applicationStyleSheet(*activePalette));
}

void TestMainWindowMonitoring::healthPagesRegistered()
{
    newWindow();
    // ensurePage() builds a page without showing it, which lets the test tell what building fills
    // from what the shown hook fills. The casts prove that each number leads to the right class.
    QVERIFY(qobject_cast<HealthPage*>(window->ensurePage(33)));
    QVERIFY(qobject_cast<NetworksPage*>(window->ensurePage(34)));
    QVERIFY(qobject_cast<HistoryPage*>(window->ensurePage(35)));
    QVERIFY(qobject_cast<QualityPage*>(window->ensurePage(36)));
    // Page 33 is filled when built, the others when first shown.
    QCOMPARE(window->monitoringSection->healthPage->summary()->text(),
             "On air 100% — 8 services probed direct");
    QCOMPARE(window->monitoringSection->monitor->model().healthSummaryText(),
             window->monitoringSection->healthPage->summary()->text());
    QVERIFY(window->monitoringSection->historyPage->summary()->text().isEmpty());
    window->showPage(35, true);
    QCOMPARE(window->monitoringSection->historyPage->summary()->text(),
             "No history yet — keep Service health open while connected.");
    // The current network is named although none is recorded: its label comes from the identity
    // source, the count from the history.
    window->showPage(34, true);
    QCOMPARE(window->monitoringSection->networksPage->summary()->text(),
             "0 networks · current: Ethernet · 192.0.2.1");
}

void TestMainWindowMonitoring::serviceRunsOnlyWhileThePageIsSeen()
{
    newWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    LatencyProbes* probes = window->monitoringSection->monitor->probes();
    // Attached before the page is shown, so that it counts the refresh on showing as well as the
    // one after the run.
    QSignalSpy refreshed(window.get(), &MainWindow::mobileHealthChanged);
    const int before = serviceRuns;
    window->showPage(33, true);
    waitForServiceRun(before);
    QVERIFY(probes->servicePacing());
    // The finished run refreshed the page.
    QVERIFY(refreshed.size() >= 2);
    QCOMPARE(window->monitoringSection->healthPage->summary()->text(),
             "On air 87% — 8 services probed direct");
    window->showPage(34, true);
    QVERIFY(!probes->servicePacing());
    // Going back must restart the pacing just as opening the page directly does.
    window->goBack();
    QVERIFY(probes->servicePacing());
    // The window hidden (to the tray) and back.
    window->hide();
    QVERIFY(!probes->servicePacing());
    window->show();
    QVERIFY(probes->servicePacing());
    // Minimised, the window stays "visible" but its widgets are hidden.
    window->showMinimized();
    // Minimising and restoring reach the window as later events from the platform, so these two
    // checks wait, while hide() and show() take effect at once.
    QTRY_VERIFY(!probes->servicePacing());
    window->showNormal();
    QTRY_VERIFY(probes->servicePacing());
    // No other page starts them.
    window->showPage(36, true);
    QVERIFY(!probes->servicePacing());
    // Page 36 is still current here, so showing the window again must look at the page on screen
    // and not simply resume the pacing.
    window->hide();
    window->show();
    QVERIFY(!probes->servicePacing());
}

void TestMainWindowMonitoring::recordedOnlyThroughTheTunnel_data()
{
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<bool>("proxyOnly");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("tunnel down") << false << false << false;
    // A connected tunnel is not enough: in proxy-only mode the probes still go direct, so their
    // results must stay out of the histories.
    QTest::newRow("proxy only") << true << true << false;
    QTest::newRow("through the tunnel") << true << false << true;
}

void TestMainWindowMonitoring::recordedOnlyThroughTheTunnel()
{
    QFETCH(bool, tunnelUp);
    QFETCH(bool, proxyOnly);
    QFETCH(bool, recorded);
    // Written for each row, true or false, so no row inherits the value of the one before, and
    // written before the window is built.
    QSettings().setValue("proxyOnly", proxyOnly);
    newWindow();
    window->state->setTunnelConnected(tunnelUp);
    const int before = serviceRuns;
    window->showPage(33, true);
    waitForServiceRun(before);
    // The model counts the run in memory in all three rows; only the files depend on the tunnel.
    QCOMPARE(window->monitoringSection->monitor->model().healthServices()[0].total, 1);
    QCOMPARE(QFile::exists(svcHistoryPath()), recorded);
    QCOMPARE(QFile::exists(netHistoryPath()), recorded);
    QCOMPARE(window->monitoringSection->healthPage->baseLine()->text(),
             recorded ? "Establishing baseline…" : "No tunnel — probes go direct");
    if (!recorded) return;
    window->showPage(35, true);
    // One service failed in this single run, which lowers the share on air but does not yet count
    // as a drop.
    QCOMPARE(window->monitoringSection->historyPage->summary()->text(), "7 days · on air 87% · 0 drops");
    window->showPage(34, true);
    QCOMPARE(window->monitoringSection->networksPage->summary()->text(),
             "1 network · current: Ethernet · 192.0.2.1");
}

void TestMainWindowMonitoring::qualityPageProbesEveryServer()
{
    const QString path = addServer();
    newWindow();
    window->catalog->follow(path);
    // Following a server starts a run for it alone. Waiting for its 38 ms first keeps that run
    // apart from the all-servers run that page 36 starts.
    QTRY_COMPARE(window->monitoringSection->monitor->probes()->latencyMs(), 38);
    const int before = serverRuns;
    window->showPage(36, true);
    QTRY_VERIFY(serverRuns > before);
    // 42 is the answer of the all-servers run; 38 here would mean that the page shows the current
    // server's own probe instead.
    QTRY_COMPARE(window->monitoringSection->qualityPage->serverMs()->text(), "42 ms");
    QCOMPARE(window->monitoringSection->qualityPage->serverLabel()->text(), "OWG · 198.51.100.7");
    QCOMPARE(window->monitoringSection->qualityPage->hero()->text(), "No history yet");
    // A tile is a row of the window's click registry: it opens page 33, pushed.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The tile has no click signal of its own to trigger, so a real press and release are sent at
    // its centre, with local and global positions that agree.
    QFrame* tile = window->monitoringSection->qualityPage->tileFrames().first();
    const QPoint c = tile->rect().center();
    WindowFixture::send(tile, QEvent::MouseButtonPress, c, tile->mapToGlobal(c));
    WindowFixture::send(tile, QEvent::MouseButtonRelease, c, tile->mapToGlobal(c));
    QCOMPARE(window->pages->currentIndex(), 33);
    // Returning to 36 proves that the tile pushed page 33 onto the navigation instead of replacing
    // the page.
    window->goBack();
    QCOMPARE(window->pages->currentIndex(), 36);
}

void TestMainWindowMonitoring::resetClearsBaselines()
{
    // With no server followed, the baseline is kept under "default"; in the screenshots a server's
    // path takes that place in the key.
    QSettings().setValue("healthBaseline/default/www.youtube.com", 80);
    newWindow();
    // Without a tunnel the baseline line would say that probes go direct, and the text expected
    // after the reset would not appear.
    window->state->setTunnelConnected(true);
    const int before = serviceRuns;
    window->showPage(33, true);
    waitForServiceRun(before);
    // The run measured 48 ms, yet the stored 80 stands: one run does not replace a saved baseline.
    QCOMPARE(window->monitoringSection->monitor->model().healthServices()[0].baseline, 80);
    window->monitoringSection->healthPage->resetButton()->click();
    // The whole group must be gone from the settings, not just this host's value; in the model, -1
    // then means no baseline.
    QVERIFY(!QSettings().childGroups().contains("healthBaseline"));
    QCOMPARE(window->monitoringSection->monitor->model().healthServices()[0].baseline, -1);
    QCOMPARE(window->monitoringSection->healthPage->baseLine()->text(), "Establishing baseline…");
    bool toast = false;
    // The toast is found by its text among all labels of the window, so the test does not depend
    // on which widget shows it.
    for (const QLabel* label : window->findChildren<QLabel*>())
        toast = toast || label->text() == "Baseline reset — re-measuring";
    QVERIFY(toast);
}

void TestMainWindowMonitoring::screenshots()
{
    for (const bool light : {false, true}) {
        // Each theme starts from the same empty state, and the histories are written before
        // newWindow() so that the window loads them.
        QSettings().clear();
        QFile::remove(svcHistoryPath());
        QFile::remove(netHistoryPath());
        writeFixtureHistories();
        useTheme(light);
        // Baselines that give every kind of comparison.
        const int baselines[] = {45, 40, 60, 100, 90, 150, 74, 12};
        const QStringList hosts = {"www.youtube.com", "www.google.com",    "telegram.org",      "claude.ai",
                                   "www.notion.so",   "www.instagram.com", "www.wikipedia.org", "1.1.1.1"};
        const QString path = addServer();
        for (int i = 0; i < 8; ++i)
            QSettings().setValue("healthBaseline/" + path + "/" + hosts[i], baselines[i]);
        newWindow();
        window->catalog->follow(path);
        window->state->setTunnelConnected(true);
        HealthModel& model = window->monitoringSection->monitor->model();
        // Thirty runs 10 s apart up to noon; two short drops among them.
        clock->now = HealthFixture::noon().addSecs(-300);
        for (int run = 0; run < 30; ++run) {
            QList<int> results;
            for (int i = 0; i < 8; ++i) {
                // The fourth service runs 30 ms above its baseline, the sixth 90 ms above and the
                // seventh 25 ms below; the rest stay close. The remainder adds 0 to 16 ms of
                // jitter, so run 1 of the fourth service gives 100 + 30 + 6 = 136.
                const int base = baselines[i] + (i == 3 ? 30 : 0) + (i == 5 ? 90 : 0) - (i == 6 ? 25 : 0);
                const bool failed = (run == 11 || run == 12) && i == 4;
                results << (failed ? -1 : base + (run * (i + 3)) % 17);
            }
            // Results go straight into the model, as runs through the tunnel for this server, so
            // thirty runs need no waiting for pool threads.
            model.onServicesProbed(results, true, path);
            clock->now = clock->now.addSecs(10);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const int page : {33, 34, 35, 36}) {
            const int before = serviceRuns;
            window->showPage(page, true);
            // Showing page 33 starts a run and page 36 probes the servers; without these waits the
            // picture could catch either half done.
            if (page == 33) waitForServiceRun(before);
            if (page == 36) QTRY_COMPARE(window->monitoringSection->qualityPage->serverMs()->text(), "42 ms");
            // Events are handled before and after settling the navigation, so that updates queued
            // by either step are in the picture.
            QCoreApplication::processEvents();
            window->settleNavigation();
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("health-%1-%2-%3.png")
                                     .arg(page)
                                     .arg(QString::fromLatin1(OrvoUi::kPages[page].name), theme);
            QVERIFY(window->grab().toImage().save(QDir(kShots).filePath(name)));
        }
        // Assigning a new window would construct it before destroying this one, so the old window
        // is closed here, before the next round replaces the files and settings.
        window.reset();
    }
}

QTEST_MAIN(TestMainWindowMonitoring)
#include "test-main-window-monitoring.moc"
