// The connection section alone, without the window: on ports a test fills,
// the drawer and the current server's line follow the catalogue once per
// change, the split pill is the routing part's, the tray gets its two
// actions, a status reaches the tray, the caption and the kill-switch page,
// and the drawer and the bar hand picks and tabs to the other parts.
#include "gui/connection/connection-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/ipc-client.h"
#include "gui/base/settings-keys.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/pages/home-page.h"
#include "gui/connection/pages/nav-bar.h"
#include "gui/connection/pages/server-drawer.h"
#include "gui/profiles/server-catalog.h"
#include "gui/profiles/server-list-model.h"
#include "gui/profiles/server-store.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/page-entry.h"
#include "gui/widgets/toolkit-host.h"
#include "tests/support/user-folders.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// What the section reaches, recorded.
struct Frame
{
    InterfaceState state;
    IpcClient ipc;
    ToolkitHost toolkit;
    QSettings settings;
    // Members are built from top to bottom: the catalogue is handed the settings and the store is
    // handed the catalogue. Moving one of the three up would pass on the address of an object that
    // is not built yet.
    ServerCatalog catalog{&settings};
    ServerStore servers{&catalog};

    QList<OrvoUi::PageId> pagesShown;
    QStringList picked;
    int stateChanges = 0;
    int killSwitchRefreshes = 0;
    bool trayMade = false;
    bool captionDot = false;
    QList<QAction*> trayActions;
    QString trayTooltip;
    // A QPointer turns null when its label is deleted, so a test can tell a live pill from one
    // that was thrown away.
    QPointer<QLabel> pill;
    // Last: it takes the section and the page with it while the rest still stands.
    QWidget window;

    // The callbacks keep this Frame's address, so a Frame must not move once its context or ports
    // are handed out; the test class holds it on the heap. Page requests are recorded, while the
    // other callbacks do nothing or give a fixed answer.
    SectionContext context()
    {
        toolkit.window = &window;
        SectionContext made;
        made.window = &window;
        made.state = &state;
        made.ipc = &ipc;
        made.toolkit = &toolkit;
        made.showPage = [this](OrvoUi::PageId page, bool) { pagesShown << page; };
        made.goBack = [] {};
        made.currentPage = [] { return 0; };
        made.appendLog = [](const QString&) {};
        return made;
    }

    // Names, profiles and file lists come from a real store over the Frame's own catalogue, so a
    // test drives the section by changing that catalogue. The latency and probe ports give fixed
    // answers.
    ConnectionSection::Ports ports()
    {
        ConnectionSection::Ports made;
        made.servers = &servers;
        made.catalog = &catalog;
        made.currentServerPath = [this] { return servers.serverConfigPath(); };
        made.serverFiles = [this] { return servers.serverFiles(); };
        made.profile = [this](const QString& path) { return servers.profile(path); };
        made.currentServerName = [this] { return servers.serverDisplayName(); };
        made.fallbackServerName = [this](const QString& path) { return servers.fallbackServerName(path); };
        made.activeProtocolLabel = [this] { return servers.activeProtocolLabel(false); };
        // The path is noted and the catalogue left alone, so a test may pick a file that was never
        // stored.
        made.setActiveServer = [this](const QString& path) { picked << path; };
        made.openProtocolSheet = [] {};
        made.serverPlaneStored = [] {};
        made.latencyMs = [] { return -1; };
        made.serverLatencies = [] { return QHash<QString, int>(); };
        made.currentProbe = [] { return CurrentServerProbe(); };
        made.probeServers = [] {};
        made.probeCurrent = [] {};
        // The label starts without a parent. Once the page takes it into its widget tree, Qt
        // deletes it along with the page.
        made.makeSplitPill = [this] {
            pill = new QLabel(QStringLiteral("Split tunneling off"));
            return pill.data();
        };
        made.tunnelStateShown = [this] { ++killSwitchRefreshes; };
        made.showCaptionDot = [this](bool on) { captionDot = on; };
        made.createTray = [this] { trayMade = true; };
        made.addTrayActions = [this](const QList<QAction*>& actions) {
            // A failed QVERIFY leaves this lambda only, not the test. The list then stays empty,
            // so the size check in the tray test fails too.
            QVERIFY(trayMade); // the shell's menu exists first
            trayActions = actions;
        };
        made.showTrayState = [this](const QString& tooltip, const QIcon&) { trayTooltip = tooltip; };
        made.notify = [](const QString&, const QString&) {};
        made.stateChanged = [this] { ++stateChanges; };
        return made;
    }
};

// Uses settings and a store of its own, apart from the Frame's. The default QSettings needs the
// organization and application names, so initTestCase must have run. The returned path is what a
// test then puts in the Frame's catalogue.
QString storeServer(const QString& name, const QString& address)
{
    QSettings settings;
    ServerStore store(&settings);
    QJsonObject profile{{"serverIpv4AddrIn", address}, {"protocol", "awg"}};
    // Without this key the display name falls back to a numbered one: the nameless first server of
    // the drawer test reads "Server 1".
    if (!name.isEmpty()) profile.insert("serverName", name);
    QString error;
    return store.writeServerFile(profile, &error);
}

} // namespace

class TestConnectionSection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drawerFollowsTheCatalogueOncePerChange();
    void splitPillIsTheRoutingPartsOwn();
    void trayGetsItsTwoActions();
    void statusReachesTrayCaptionAndKillSwitch();
    void drawerAndBarHandOnPicksAndTabs();

private:
    QTemporaryDir root;
    std::unique_ptr<Frame> frame;
    // Borrowed, like the page below: both are children of the Frame's window and die with it.
    ConnectionSection* section = nullptr;
    HomePage* home = nullptr;
};

void TestConnectionSection::initTestCase()
{
    QVERIFY(root.isValid());
    // Must come before the first init, which clears the settings and deletes the whole servers
    // folder; those have to be the ones under the temporary root.
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
}

void TestConnectionSection::init()
{
    // Settings and files go before the Frame is made, because its catalogue is built on the same
    // settings and must not start with a list left by the previous test.
    QSettings().clear();
    QDir(ServerStore::serversDir()).removeRecursively();
    frame = std::make_unique<Frame>();
    section = new ConnectionSection(frame->context(), frame->ports(), &frame->window);
    const QList<PageEntry> pages = section->pages();
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().id, OrvoUi::PageId::Home);
    home = qobject_cast<HomePage*>(pages.first().build());
    QVERIFY(home);
    // The window owns the page from here on, so cleanup needs no delete of its own.
    home->setParent(&frame->window);
}

void TestConnectionSection::cleanup()
{
    // Destroys the window first, as the Frame's last member, and with it the section and the page.
    // Their callbacks point into the Frame, whose other members still exist at that moment. The
    // two raw pointers dangle afterwards and are cleared.
    frame.reset();
    section = nullptr;
    home = nullptr;
}

void TestConnectionSection::drawerFollowsTheCatalogueOncePerChange()
{
    const QString first = storeServer(QString(), "192.0.2.1");
    const QString second = storeServer("Second", "192.0.2.2");
    ServerDrawer* drawer = home->drawer();
    {
        // The batch ends with this block, so the new list and the new current server are reported
        // together. Without it the two calls would not be one change.
        ServerCatalog::Batch batch(&frame->catalog);
        frame->catalog.setList({first, second});
        frame->catalog.setCurrent(second);
    }
    // The counter is never reset after init, so 1 also shows that building the section and page
    // reported no change.
    QCOMPARE(frame->stateChanges, 1);
    QCOMPARE(drawer->rows()->rowCount(), 2);
    QCOMPARE(drawer->rows()->entries()[0].name, QStringLiteral("Server 1"));
    QCOMPARE(drawer->currentRow(), 1);
    QCOMPARE(drawer->serverNameLabel()->fullText(), QStringLiteral("Second"));

    // Outside a batch a single call is a change of its own: the count goes from 1 to 2.
    frame->catalog.setCurrent(first);
    QCOMPARE(frame->stateChanges, 2);
    QCOMPARE(drawer->currentRow(), 0);
    QCOMPARE(drawer->serverNameLabel()->fullText(), QStringLiteral("Server 1"));

    // Gone from the list: the drawer drops its row.
    frame->catalog.setList({first});
    QCOMPARE(drawer->rows()->rowCount(), 1);
}

void TestConnectionSection::splitPillIsTheRoutingPartsOwn()
{
    QVERIFY(frame->pill);
    // Compares addresses, not texts: a second label with the same words would fail here.
    QCOMPARE(home->splitPill(), frame->pill.data());
    QVERIFY(home->isAncestorOf(frame->pill));
}

void TestConnectionSection::trayGetsItsTwoActions()
{
    section->buildTray();
    QCOMPARE(frame->trayActions.size(), 2);
    QCOMPARE(frame->trayActions[0]->text(), QStringLiteral("Connect"));
    QCOMPARE(frame->trayActions[1]->text(), QStringLiteral("Disconnect"));
    QVERIFY(frame->trayActions[0]->isEnabled());
    QVERIFY(!frame->trayActions[1]->isEnabled());
    QCOMPARE(frame->trayTooltip, QStringLiteral("ORVO — disconnected"));
    QVERIFY(!frame->window.windowIcon().isNull());
}

void TestConnectionSection::statusReachesTrayCaptionAndKillSwitch()
{
    section->buildTray();
    // Building the section or the tray may already have refreshed the page, so only the difference
    // is checked.
    const int before = frame->killSwitchRefreshes;
    section->connection->applyStatus({{"connected", true}, {"backend", "awg"}, {"server", "192.0.2.9"}});
    QVERIFY(frame->captionDot);
    // Only the start is compared, as the tooltip may go on after it; the disconnected one below is
    // compared whole.
    QVERIFY(frame->trayTooltip.startsWith(QStringLiteral("ORVO — connected")));
    QVERIFY(!section->trayConnectAction->isEnabled());
    QVERIFY(section->trayDisconnectAction->isEnabled());
    QCOMPARE(frame->killSwitchRefreshes, before + 1);
    QCOMPARE(home->statusWord()->text(), QStringLiteral("Connected"));

    section->connection->applyStatus({{"connected", false}, {"state", "disconnected"}});
    QVERIFY(!frame->captionDot);
    QCOMPARE(frame->trayTooltip, QStringLiteral("ORVO — disconnected"));
    QVERIFY(section->trayConnectAction->isEnabled());
}

void TestConnectionSection::drawerAndBarHandOnPicksAndTabs()
{
    ServerDrawer* drawer = home->drawer();
    // The handlers are called directly, without clicking a row. A pick only selects the server;
    // the gear selects it and also opens its card, hence two picked paths but one page.
    drawer->onPick(QStringLiteral("/servers/a.json"));
    drawer->onGear(QStringLiteral("/servers/b.json"));
    QCOMPARE(frame->picked, (QStringList{"/servers/a.json", "/servers/b.json"}));
    QCOMPARE(frame->pagesShown, QList<OrvoUi::PageId>{OrvoUi::PageId::ServerCard});

    std::unique_ptr<NavBar> bar(section->buildBottomNav());
    // Drops the card page recorded above, so the list holds just what the two tabs ask for.
    frame->pagesShown.clear();
    bar->tab(2)->click();
    bar->tab(3)->click();
    QCOMPARE(frame->pagesShown,
             (QList<OrvoUi::PageId>{OrvoUi::PageId::SettingsMenu, OrvoUi::PageId::AddConnection}));
}

// Widgets need a full QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestConnectionSection)
#include "test-connection-section.moc"
