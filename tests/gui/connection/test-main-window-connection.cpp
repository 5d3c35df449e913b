// Connection control inside the real window, against a stand-in pipe server:
// the home page, the drawer, the tray and the bar follow the statuses; the
// connect control and the tray send through the pipe with the shared attempt
// counter; the drawer picks servers; automatic connect; the uptime clock
// pauses with the window; screenshots of the home page in both themes.
// Privileged: the window probes its servers' latency, so it runs in a
// network namespace of its own where those addresses lead nowhere.
#include "gui/app/mainwindow.h"
#include "gui/base/formatters.h"
#include "gui/base/theme-palette.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-section.h"
#include "gui/connection/pages/drawer-server-list.h"
#include "gui/connection/pages/home-page.h"
#include "gui/connection/pages/nav-bar.h"
#include "gui/connection/pages/server-drawer.h"
#include "gui/profiles/server-list-model.h"
#include "gui/profiles/server-store.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-startup.h"
#include "gui/shell/shell-section.h"
#include "gui/shell/system-service-control.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/status-dot.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/base/fake-pipe-server.h"
#include "tests/gui/base/fake-service-control.h"
#include "tests/gui/support/window-probes.h"
#include "tests/support/test-environment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

using WindowProbes::click;
using WindowProbes::clickAt;

namespace {

// A line that does not parse gives an empty object, whose type matches nothing, so callers need no
// error check.
QJsonObject frameOf(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

// Filters whatever the server holds at the time of the call, in order. The tests call it inside
// QTRY macros, which repeat it while the event loop delivers more lines.
QList<QJsonObject> framesOfType(const FakePipeServer& pipe, const QString& type)
{
    QList<QJsonObject> out;
    for (const QByteArray& line : pipe.lines())
        if (frameOf(line).value("type").toString() == type) out << frameOf(line);
    return out;
}

// The newline ends the frame; the JSON passed in must not contain one.
void status(FakePipeServer& pipe, const QByteArray& json)
{
    pipe.send(json + "\n");
}

// Waits until no animation object is left as a direct child of the drawer, which relies on
// finished animations being deleted. Animations of nested widgets are not counted.
void settleDrawer(ServerDrawer* drawer)
{
    QTRY_VERIFY(drawer->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

// The palette pointer has to be switched before the style sheet is built, because the sheet is
// made from the active palette.
void useTheme(bool light)
{
    lightTheme = light;
    activePalette = light ? &kLightPalette : &kDarkPalette;
    qApp->setStyleSheet(applicationStyleSheet(*activePalette));
}

} // namespace

class TestMainWindowConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void trayMenuStartsDisconnected();
    void homeAndTrayFollowTheStatuses();
    void connectControlAndTraySendThroughThePipe();
    void drawerListsServersAndPicksOne();
    void autoConnectsAfterStartUp();
    void uptimeClockPausesWithTheWindow();
    void screenshots();

private:
    // Returns the path of the written file, which is what the tests compare with the catalog's
    // current path.
    QString storeServer(const QString& name, const QString& address);
    QTemporaryDir root;
    // Its address is handed out through setServiceControl, so it is a member that outlives each
    // window and is reset by assignment rather than replaced.
    FakeServiceControl control;
};

void TestMainWindowConnection::initTestCase()
{
    QVERIFY(root.isValid());
    QString why;
    // Skipping here skips the whole class, so no window is built whose latency probes could reach
    // the real network.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    WindowFixture::prepare(root);
    OrvoTest::isolateFolders(root);
    // Names a socket that does not exist inside the temporary folder, so nothing in the window can
    // reach the session bus of whoever runs the test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root.filePath("no-bus")));
}

void TestMainWindowConnection::init()
{
    WindowFixture::reset();
    // Server files outlive a window, so without this the list of one test would show up in the
    // next and shift the row numbers.
    QDir(ServerStore::serversDir()).removeRecursively();
    control = FakeServiceControl();
    control.admin = true;
    control.running = true;
    control.appDir = root.filePath("app");
    // Has to come before a test builds its MainWindow, so the window never meets the real system
    // service.
    setServiceControl(&control);
}

// Runs after a failed test too, so a light theme left behind by screenshots() does not leak into
// the next test, and no pointer to the fake remains set.
void TestMainWindowConnection::cleanup()
{
    setServiceControl(nullptr);
    useTheme(false);
}

// A server file in the list; the last one stored is current.
QString TestMainWindowConnection::storeServer(const QString& name, const QString& address)
{
    // The store works through this object, so it is declared first and destroyed last.
    QSettings settings;
    ServerStore store(&settings);
    QJsonObject profile{{"serverIpv4AddrIn", address},  {"protocol", "wireguard"},
                        {"privateKey", "cHJpdmF0ZQ=="}, {"serverPublicKey", "cHVibGlj"},
                        {"serverPort", 51820},          {"deviceIpv4Address", "198.51.100.2/32"}};
    // An unnamed server has no serverName key at all, which is how the drawer test gets its
    // "Server 1" entry.
    if (!name.isEmpty()) profile.insert("serverName", name);
    QString error;
    const QString path = store.writeServerFile(profile, &error);
    store.addToServerList(path);
    store.setActiveServer(path);
    return path;
}

void TestMainWindowConnection::trayMenuStartsDisconnected()
{
    MainWindow window;
    // A first start opens the add page; Home comes with the work after the first frame.
    window.finishStartup();
    QVERIFY(window.shellSection->trayIcon && window.shellSection->trayMenu);
    // Separators are written as "-", so a single comparison checks the texts, their order and the
    // grouping.
    QStringList entries;
    for (QAction* action : window.shellSection->trayMenu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries, (QStringList{"Show", "-", "Connect", "Disconnect", "-", "Quit"}));
    QVERIFY(window.connectionSection->trayConnectAction->isEnabled());
    QVERIFY(!window.connectionSection->trayDisconnectAction->isEnabled());
    QCOMPARE(window.shellSection->trayIcon->toolTip(), QStringLiteral("ORVO — disconnected"));
    QCOMPARE(window.connectionSection->homePage->statusWord()->text(), QStringLiteral("Disconnected"));
    QCOMPARE(window.connectionSection->homePage->drawer()->serverNameLabel()->fullText(),
             QStringLiteral("ORVO"));
    QCOMPARE(window.connectionSection->homePage->drawer()->serverSubtitleLabel()->text(),
             QStringLiteral("no active tunnel"));
    // The cast gives null for another widget type, so this checks the kind of bar and not just
    // that one exists.
    QVERIFY(qobject_cast<NavBar*>(window.bottomNav.data()));
    // The routing pages' split pill sits under the orb and keeps its line.
    QVERIFY(window.connectionSection->homePage->splitPill());
    QCOMPARE(window.settingsSection->splitStatusLabel->text(), QStringLiteral("Split tunneling off"));
    // The label is reached through the settings section but has to sit inside the home page's
    // widget tree.
    QVERIFY(window.connectionSection->homePage->isAncestorOf(window.settingsSection->splitStatusLabel));
}

void TestMainWindowConnection::homeAndTrayFollowTheStatuses()
{
    // Stored before the window is built, so the drawer already shows this server when the first
    // status arrives.
    storeServer("Lab", "192.0.2.9");
    FakePipeServer pipe;
    QVERIFY(pipe.listen());
    MainWindow window;
    window.show();
    // The window's own status request proves that it is connected. A status sent earlier would
    // have no reader.
    QTRY_VERIFY(!framesOfType(pipe, "status").isEmpty());
    HomePage* home = window.connectionSection->homePage;
    QCOMPARE(home->drawer()->serverSubtitleLabel()->text(), QStringLiteral("WireGuard | 192.0.2.9  •  0 ms"));

    status(pipe, R"({"type":"status","connected":false,"state":"handshaking"})");
    QTRY_COMPARE(home->statusWord()->text(), QStringLiteral("Connecting…"));
    // Connect stays enabled during a handshake; only the connected status below turns it off.
    QVERIFY(window.connectionSection->trayConnectAction->isEnabled());

    status(pipe, R"({"type":"status","connected":true,"state":"connected","backend":"wireguard",)"
                 R"("server":"192.0.2.9","rxBytes":1000,"txBytes":500})");
    QTRY_COMPARE(home->statusWord()->text(), QStringLiteral("Connected"));
    QCOMPARE(window.shellSection->trayIcon->toolTip(),
             QStringLiteral("ORVO — connected (WireGuard • 192.0.2.9)"));
    QVERIFY(!window.connectionSection->trayConnectAction->isEnabled());
    QVERIFY(window.connectionSection->trayDisconnectAction->isEnabled());
    QVERIFY(window.caption->dot->isOn());
    QCOMPARE(home->connectOrb()->state(), 3);
    // The first connected status reported 1000 and 500 bytes. Those totals become the baseline, so
    // the page starts at 0.
    QCOMPARE(home->rxValue()->text(), formatBytesRich(0));
    // Only the start is compared, because the rest of the line is not fixed while connected.
    QVERIFY(home->drawer()->serverSubtitleLabel()->text().startsWith("WireGuard | 192.0.2.9"));

    // Later statuses show this connection's growth, not the backend's totals.
    status(pipe,
           R"({"type":"status","connected":true,"backend":"awg","server":"","rxBytes":3048,"txBytes":1524})");
    // 3048 received less the baseline of 1000 gives 2048, and 1524 sent less 500 gives 1024, shown
    // below as 2.0 KB and 1.0 KB.
    QTRY_COMPARE(home->rxValue()->text(), formatBytesRich(2048));
    QCOMPARE(home->txValue()->text(), formatBytesRich(1024));
    QCOMPARE(home->telemetryLabel()->text(), QStringLiteral("↓ 2.0 KB    ↑ 1.0 KB"));
    // This status names the backend awg, shown as OWG, and has an empty server, shown as three
    // dots.
    QCOMPARE(window.shellSection->trayIcon->toolTip(), QStringLiteral("ORVO — connected (OWG • ...)"));

    status(pipe, R"({"type":"status","connected":false,"state":"disconnected"})");
    QTRY_COMPARE(home->statusWord()->text(), QStringLiteral("Disconnected"));
    QCOMPARE(window.shellSection->trayIcon->toolTip(), QStringLiteral("ORVO — disconnected"));
    QVERIFY(!window.caption->dot->isOn());
    QCOMPARE(home->uptimeValue()->text(), QStringLiteral("00:00:00"));
    // The counters return to 0 on disconnect instead of keeping the last connection's growth.
    QCOMPARE(home->rxValue()->text(), formatBytesRich(0));
    QVERIFY(home->telemetryLabel()->text().isEmpty());
    QCOMPARE(home->drawer()->serverSubtitleLabel()->text(), QStringLiteral("WireGuard | 192.0.2.9  •  0 ms"));
    const QStringList boot = WindowFixture::bootLines();
    QVERIFY(boot.contains("home: Connected"));
    QVERIFY(boot.contains("home: Disconnected"));
}

// The orb connects with the next number of the shared counter; the tray's
// Disconnect sends deactivate and the page shows the pending disconnect.
void TestMainWindowConnection::connectControlAndTraySendThroughThePipe()
{
    const QString path = storeServer("Lab", "192.0.2.9");
    FakePipeServer pipe;
    QVERIFY(pipe.listen());
    MainWindow window;
    window.show();
    QTRY_VERIFY(window.ipc.isConnected());
    // Read before the click, so the test depends on the step of one and not on where the counter
    // starts.
    const int before = window.state->attempt();
    click(window.connectionSection->homePage->connectOrb());
    // The frame crosses a socket and needs the event loop, so the count is retried until the line
    // has arrived.
    QTRY_COMPARE(framesOfType(pipe, "activate").size(), 1);
    const QJsonObject sent = framesOfType(pipe, "activate").first();
    QCOMPARE(sent.value("attempt").toInt(), before + 1);
    QCOMPARE(window.state->attempt(), before + 1);
    QCOMPARE(sent.value("serverIpv4AddrIn").toString(), QStringLiteral("192.0.2.9"));
    QVERIFY(sent.contains("killSwitchEnabled")); // merged before it was sent
    // The merged preferences are also written back to the server's file, not just put into the
    // frame.
    QVERIFY(ServerStore::configFromFile(path).contains("killSwitchEnabled"));
    // This test has sent no status yet, so the text follows from the click alone.
    QCOMPARE(window.connectionSection->homePage->statusWord()->text(), QStringLiteral("Connecting…"));

    status(pipe, R"({"type":"status","connected":true,"backend":"wireguard","server":"192.0.2.9"})");
    // Triggering a disabled QAction does nothing, so the connected status must have been handled
    // before the next line.
    QTRY_VERIFY(window.connectionSection->trayDisconnectAction->isEnabled());
    window.connectionSection->trayDisconnectAction->trigger();
    QTRY_COMPARE(framesOfType(pipe, "deactivate").size(), 1);
    // Connected wins over the pending mark until the service reports down.
    status(pipe, R"({"type":"status","connected":false,"state":"handshaking"})");
    // The same handshaking status reads "Connecting…" in the test above. Here the pending
    // disconnect changes its meaning.
    QTRY_COMPARE(window.connectionSection->homePage->statusWord()->text(), QStringLiteral("Disconnecting…"));
    // The frame carries the number of the attempt being closed, before + 1, the one the activate
    // frame was sent with.
    pipe.send(R"({"type":"disconnected","attempt":)" + QByteArray::number(before + 1) + "}\n");
    status(pipe, R"({"type":"status","connected":false,"state":"disconnected"})");
    QTRY_COMPARE(window.connectionSection->homePage->statusWord()->text(), QStringLiteral("Disconnected"));
}

void TestMainWindowConnection::drawerListsServersAndPicksOne()
{
    // The first server is unnamed and the second is stored last, so the second starts as the
    // current one, in row 1.
    const QString first = storeServer(QString(), "192.0.2.1");
    const QString second = storeServer("Second", "192.0.2.2");
    MainWindow window;
    window.show();
    ServerDrawer* drawer = window.connectionSection->homePage->drawer();
    // The closed drawer holds no rows yet.
    QCOMPARE(drawer->listView()->model()->rowCount(), 0);
    click(drawer);
    QVERIFY(drawer->isExpanded());
    // Rows are clicked by position, so the drawer has to stop moving first.
    settleDrawer(drawer);
    ServerListModel* rows = drawer->rows();
    QCOMPARE(rows->rowCount(), 2);
    // The entry without a name is shown by its place in the list, counted from 1.
    QCOMPARE(rows->entries()[0].name, QStringLiteral("Server 1"));
    QCOMPARE(drawer->currentRow(), 1);
    QCOMPARE(drawer->serverNameLabel()->fullText(), QStringLiteral("Second"));
    DrawerServerList* list = drawer->listView();
    // A scroll area takes its mouse events on the viewport, and the row rectangles are in the
    // viewport's coordinates.
    clickAt(list->viewport(), list->rowRect(0).center());
    QCOMPARE(window.catalog->currentPath(), first);
    QCOMPARE(QSettings().value("lastConfig").toString(), first);
    // The catalog and the settings change at once, but the drawer's rows may follow later. Both
    // conditions sit in one check so that a half-refreshed list is retried.
    QTRY_VERIFY(drawer->rows()->rowCount() == 2 && drawer->currentRow() == 0);
    QCOMPARE(drawer->rows()->entries()[0].subtitle, QStringLiteral("192.0.2.1"));
    QCOMPARE(drawer->serverNameLabel()->fullText(), QStringLiteral("Server 1"));
    QVERIFY(drawer->isExpanded()); // picking leaves the drawer open
    // The gear makes its server current and opens its card.
    clickAt(list->viewport(), list->gearRect(1).center());
    QCOMPARE(window.catalog->currentPath(), second);
    QCOMPARE(window.pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::ServerCard));
}

void TestMainWindowConnection::autoConnectsAfterStartUp()
{
    storeServer("Lab", "192.0.2.9");
    // Written before the window exists, so the setting is in place when start-up reads it.
    QSettings().setValue("autoConnect", true);
    FakePipeServer pipe;
    QVERIFY(pipe.listen());
    MainWindow window;
    window.show();
    // The wait is longer than the default five seconds because start-up has to finish before the
    // connect is sent.
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(pipe, "activate").size(), 1, 8000);
    QVERIFY(WindowFixture::bootLines().contains("home: Connecting…"));
}

void TestMainWindowConnection::uptimeClockPausesWithTheWindow()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.connectionSection->uptimeTimer->isActive());
    // The page pointer is null until then, and the checks below go through it.
    QTRY_VERIFY(window.connectionSection->homePage); // built after the first frame
    window.hide();
    // Checked without a retry: hiding has to stop the timer before hide() returns.
    QVERIFY(!window.connectionSection->uptimeTimer->isActive());
    // The orb may have no timer at all, which counts as paused, so the pointer is tested before it
    // is used.
    QVERIFY(!window.connectionSection->homePage->connectOrb()->findChild<QTimer*>() ||
            !window.connectionSection->homePage->connectOrb()->findChild<QTimer*>()->isActive());
    window.show();
    QTRY_VERIFY(window.connectionSection->uptimeTimer->isActive());
}

// The home page in its three main states, drawer closed and open, both themes.
void TestMainWindowConnection::screenshots()
{
    // The folder comes from a macro set at build time, which must expand to a string literal.
    const QString dir = QStringLiteral(ORVO_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(dir));
    storeServer(QString(), "192.0.2.1");
    // Stored last and so current; its address matches the server in the connected status below.
    storeServer("Frankfurt", "192.0.2.44");
    // The names become part of the file names. These statuses go straight to the controller, so no
    // pipe server is needed.
    const QList<std::pair<const char*, QJsonObject>> states = {
        {"disconnected", {{"connected", false}, {"state", "disconnected"}}},
        {"connecting", {{"connected", false}, {"state", "handshaking"}}},
        {"connected",
         {{"connected", true},
          {"backend", "wireguard"},
          {"server", "192.0.2.44"},
          {"rxBytes", 0},
          {"txBytes", 0}}}};
    // Two themes, three states and two drawer positions give twelve images.
    for (const bool light : {false, true}) {
        // The theme is switched before the window is built, so the widgets are created with the
        // right palette.
        useTheme(light);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.settleNavigation();
        // The status panel and the orb fade in after start-up.
        QTRY_VERIFY(!window.connectionSection->homeTopPlate->graphicsEffect() &&
                    !window.connectionSection->connectOrb->graphicsEffect());
        for (const auto& [name, view] : states) {
            window.connectionSection->connection->applyStatus(view);
            // Traffic is shown as growth since the first connected status. The first one sets the
            // baseline at 0, and the second makes the page show 48.5 and 3.2 MB.
            if (view.value("connected").toBool()) {
                QJsonObject more = view;
                more.insert("rxBytes", 48.5 * 1024 * 1024);
                more.insert("txBytes", 3.2 * 1024 * 1024);
                window.connectionSection->connection->applyStatus(more);
            }
            for (const bool open : {false, true}) {
                // The drawer stays open from the previous state, so it moves only when its
                // position differs from the wanted one.
                if (window.connectionSection->homePage->drawer()->isExpanded() != open) {
                    window.connectionSection->animateDrawer(open);
                    settleDrawer(window.connectionSection->homePage->drawer());
                }
                // Lets posted layout and update events run before the window is drawn into the
                // image.
                QCoreApplication::processEvents();
                // For example home-connected-open-dark.png. All four parts are filled in one call,
                // so a percent sign in the folder name is not taken for a placeholder.
                const QString file =
                    QStringLiteral("%1/home-%2-%3-%4.png")
                        .arg(dir, QLatin1String(name), open ? "open" : "closed", light ? "light" : "dark");
                QVERIFY(window.grab().save(file));
            }
        }
    }
}

// Widgets need a QApplication, which this macro creates; the guiless variant would give only a
// QCoreApplication.
QTEST_MAIN(TestMainWindowConnection)
#include "test-main-window-connection.moc"
