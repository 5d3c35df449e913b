// The monitoring section alone, without the window: its four pages by table,
// the all-servers run's results kept and handed to the servers page's port,
// the current server's run refreshing the home line only while no tunnel is
// up (the server card's subtitle always), and the health page's refresh
// announced through its port.
#include "gui/monitoring/monitoring-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/settings-keys.h"
#include "gui/monitoring/health-monitor.h"
#include "gui/monitoring/pages/health-page.h"
#include "gui/profiles/server-catalog.h"
#include "gui/profiles/server-store.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/toolkit-host.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Fixed answers for each kind of run. The current server gives 38 and the list gives 42, so a
// value shows which run it came from, and all services succeed with 50.
LatencyProbes::Measures scripted()
{
    LatencyProbes::Measures m;
    m.current = [](const QString&, int) { return 38; };
    m.servers = [](const QList<ServerProbeTarget>& targets, const ServerLatencyReport&) {
        QMap<QString, int> out;
        for (const ServerProbeTarget& t : targets)
            out.insert(t.path, 42);
        return out;
    };
    m.services = [](const QList<ServiceProbeTarget>& targets) { return QList<int>(targets.size(), 50); };
    return m;
}

// Plays the part of the main window: it owns what the section works with and counts the calls the
// section makes through its ports. Settings, catalog and store are declared in that order because
// each is built on the one before. The callbacks hold its address, so it must stay where it was
// created.
struct Frame
{
    InterfaceState state;
    ToolkitHost toolkit;
    QSettings settings;
    ServerCatalog catalog{&settings};
    ServerStore servers{&catalog};

    int homeLines = 0;
    int cardSubtitles = 0;
    int healthRefreshes = 0;
    QList<QHash<QString, int>> shownLatencies;
    QList<OrvoUi::PageId> pagesShown;
    // Last: it takes the section with it while the rest still stands.
    QWidget window;

    SectionContext context()
    {
        toolkit.window = &window;
        SectionContext made;
        made.window = &window;
        made.state = &state;
        made.toolkit = &toolkit;
        // Navigation is only noted down, and the current page is always reported as 0, so no
        // health page ever counts as being on screen.
        made.showPage = [this](OrvoUi::PageId page, bool) { pagesShown << page; };
        made.goBack = [] {};
        made.currentPage = [] { return 0; };
        made.appendLog = [](const QString&) {};
        return made;
    }

    // Each port has its own counter or list, so a test can check which one was called and how
    // often, and also that one was not called.
    MonitoringSection::Ports ports()
    {
        MonitoringSection::Ports made;
        made.servers = &servers;
        made.updateCurrentServer = [this] { ++homeLines; };
        made.serverCardSubtitle = [this] { ++cardSubtitles; };
        made.showServerLatencies = [this](const QHash<QString, int>& latencies) {
            shownLatencies << latencies;
        };
        made.healthChanged = [this] { ++healthRefreshes; };
        return made;
    }
};

} // namespace

// The section is driven directly through its own methods, and the results are read from the
// frame's counters and the section's model. Each test gets a new frame, so counts start from 0.
class TestMonitoringSection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fourPagesByTable();
    void serversRunGoesToTheServersPage();
    void currentRunRefreshesTheHomeLineWhileDown_data();
    void currentRunRefreshesTheHomeLineWhileDown();
    void healthRefreshIsAnnounced();

private:
    QString addServer();
    QTemporaryDir root;
    std::unique_ptr<Frame> frame;
    MonitoringSection* section = nullptr;
};

void TestMonitoringSection::initTestCase()
{
    // The folders are redirected and the names set before any QSettings is created, since those
    // decide which settings are opened and init() clears them.
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
    LatencyProbes::setDefaultMeasures(scripted());
}

void TestMonitoringSection::init()
{
    // Settings and server files are emptied before the frame exists, because its catalog is built
    // over those settings.
    QSettings().clear();
    QDir(ServerStore::serversDir()).removeRecursively();
    frame = std::make_unique<Frame>();
    // Owned by the frame's window as its child, and it keeps pointers into the frame; the member
    // here is only a borrowed view.
    section = new MonitoringSection(frame->context(), frame->ports(), &frame->window);
}

void TestMonitoringSection::cleanup()
{
    // Destroying the frame deletes the section too, so the pointer is cleared afterwards and must
    // not be deleted separately.
    frame.reset();
    section = nullptr;
}

QString TestMonitoringSection::addServer()
{
    QString error;
    const QString path = frame->servers.writeServerFile(
        {{"protocol", "awg"}, {"serverIpv4AddrIn", "198.51.100.7"}, {"serverName", "Frankfurt"}}, &error);
    frame->servers.addToServerList(path);
    // Making the server current is what gives probeLatency() a server to measure; being in the
    // list alone serves the all-servers run.
    frame->catalog.setCurrent(path);
    return path;
}

void TestMonitoringSection::fourPagesByTable()
{
    QList<OrvoUi::PageId> ids;
    for (const PageEntry& entry : section->pages()) {
        ids << entry.id;
        QVERIFY(entry.build && entry.shown);
    }
    // Order matters as well as content. The expected list stands in parentheses because the macro
    // would otherwise split it at its commas.
    QCOMPARE(ids, (QList<OrvoUi::PageId>{OrvoUi::PageId::Health, OrvoUi::PageId::Networks,
                                         OrvoUi::PageId::History, OrvoUi::PageId::Quality}));
    // Only page 33 stops something when left.
    QVERIFY(section->pages().first().hidden);
}

void TestMonitoringSection::serversRunGoesToTheServersPage()
{
    const QString path = addServer();
    section->probeServersLatency();
    // The run ends on another thread, so the test waits for the port to be called and then checks
    // that the section kept the same map, keyed by server path.
    QTRY_COMPARE(frame->shownLatencies.size(), 1);
    QCOMPARE(frame->shownLatencies.first().value(path), 42);
    QCOMPARE(section->serverLatencies, frame->shownLatencies.first());
}

void TestMonitoringSection::currentRunRefreshesTheHomeLineWhileDown_data()
{
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<int>("homeLines");
    // The expected number of home line refreshes: one while the tunnel is down, none while it is
    // up.
    QTest::newRow("tunnel down") << false << 1;
    QTest::newRow("tunnel up") << true << 0;
}

void TestMonitoringSection::currentRunRefreshesTheHomeLineWhileDown()
{
    QFETCH(bool, tunnelUp);
    QFETCH(int, homeLines);
    addServer();
    frame->state.setTunnelConnected(tunnelUp);
    section->probeLatency();
    // The subtitle is refreshed in both rows, so it marks the end of the run. Waiting for the home
    // line could not work in the row that expects 0, since that is true from the start.
    QTRY_COMPARE(frame->cardSubtitles, 1);
    QCOMPARE(frame->homeLines, homeLines);
    QCOMPARE(section->monitor->probes()->latencyMs(), 38);
}

void TestMonitoringSection::healthRefreshIsAnnounced()
{
    // The texts live in the model: refreshed and announced before the page exists.
    section->refreshHealthPage();
    QCOMPARE(frame->healthRefreshes, 1);
    QVERIFY(!section->monitor->model().healthSummaryText().isEmpty());
    // Building the page refreshes it once more, which makes the second announcement. The page has
    // no parent here, so the test owns it and destroys it before cleanup() takes the section.
    std::unique_ptr<QWidget> page(section->buildHealthPage());
    QVERIFY(qobject_cast<HealthPage*>(page.get()));
    QCOMPARE(frame->healthRefreshes, 2);
    // The reset announces a refresh of its own, so listeners on the port need no separate signal
    // for it.
    section->resetHealthBaseline();
    QCOMPARE(frame->healthRefreshes, 3);
}

QTEST_MAIN(TestMonitoringSection)
#include "test-monitoring-section.moc"
