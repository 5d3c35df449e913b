// orvo-gui with a real tray: under a private X server (Xvfb) with openbox, a
// private session bus carrying a stand-in tray host (the StatusNotifierWatcher
// that desktop panels run), and a pipe server of the test's own in place of
// the service. Closing hides the window into the tray while the pipe stays
// up, activating the tray icon brings it back, and the tray menu's Quit tells
// the service and ends the program after the delay.
#include "tests/gui/base/fake-pipe-server.h"
#include "tests/support/tray-desktop.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using OrvoTest::runTool;
using OrvoTest::TrayDesktop;

class TestTrayE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closeHidesIntoTheTrayAndTheIconBringsItBack();
    void trayQuitTellsTheServiceAndEnds_data();
    void trayQuitTellsTheServiceAndEnds();

private:
    bool startGui();
    QString visibleWindow() const
    {
        return runTool("xdotool", {"search", "--onlyvisible", "--name", "^ORVO$"}).section('\n', 0, 0);
    }

    QTemporaryDir root;
    std::unique_ptr<TrayDesktop> desktop;
    std::unique_ptr<FakePipeServer> pipe;
    std::unique_ptr<QProcess> gui;
    QString item; // the interface's tray item on the bus
    QString windowId;
};

void TestTrayE2e::initTestCase()
{
    QVERIFY(root.isValid());
    desktop = std::make_unique<TrayDesktop>();
    QString why;
    if (!desktop->start(root.path(), &why)) QSKIP(qPrintable(why));
    QDir().mkpath(root.filePath("run"));
    qputenv("ORVO_PIPE_DIR", QFile::encodeName(root.filePath("run")));
}

void TestTrayE2e::init()
{
    pipe = std::make_unique<FakePipeServer>();
    QVERIFY(pipe->listen());
    QVERIFY(startGui());
}

void TestTrayE2e::cleanup()
{
    if (gui) OrvoTest::stopProcess(gui.get());
    gui.reset();
    pipe.reset();
}

bool TestTrayE2e::startGui()
{
    const QString user = root.filePath(QStringLiteral("user-%1").arg(QTest::currentDataTag()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_RUNTIME_DIR", "runtime"}}) {
        QDir().mkpath(user + '/' + folder);
        env.insert(variable, user + '/' + folder);
    }
    QFile::setPermissions(user + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("ORVO_PROGRAMDATA", user + "/programdata");
    env.insert("ORVO_SCM_PROGRAM", user + "/no-supervisor");
    env.insert("DBUS_SESSION_BUS_ADDRESS", desktop->busAddress);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", desktop->display);
    const qsizetype registered = desktop->watcher->items().size();
    gui = std::make_unique<QProcess>();
    gui->setProcessEnvironment(env);
    gui->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gui->start(QStringLiteral(ORVO_BIN_DIR "/orvo-gui"));
    if (!QTest::qWaitFor([this] { return !(windowId = visibleWindow()).isEmpty(); }, 15000)) return false;
    if (!QTest::qWaitFor([&] { return desktop->watcher->items().size() > registered; }, 10000)) return false;
    item = desktop->watcher->items().last();
    return QTest::qWaitFor([this] { return pipe->lines() == QByteArrayList{R"({"type":"status"})"}; }, 10000);
}

void TestTrayE2e::closeHidesIntoTheTrayAndTheIconBringsItBack()
{
    // Under load the window manager can drop a key that arrives before it has
    // focused the window: press again until the window is hidden.
    bool hidden = false;
    for (int attempt = 0; attempt < 6 && !hidden; ++attempt) {
        runTool("xdotool", {"windowactivate", "--sync", windowId, "key", "alt+F4"});
        hidden = QTest::qWaitFor([this] { return visibleWindow().isEmpty(); }, 5000);
    }
    QVERIFY2(hidden, "the window stayed shown after alt+F4");
    QCOMPARE(gui->state(), QProcess::Running);
    desktop->callItem(item, "org.kde.StatusNotifierItem", "/StatusNotifierItem", "Activate", {0, 0});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindow(), windowId, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(runTool("xdotool", {"getactivewindow"}), windowId, 15000);
    // The pipe stayed up all along: still the one connection's status request.
    QCOMPARE(pipe->lines(), QByteArrayList{R"({"type":"status"})"});
    QCOMPARE(gui->state(), QProcess::Running);
}

void TestTrayE2e::trayQuitTellsTheServiceAndEnds_data()
{
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<int>("delay");
    QTest::newRow("connected") << true << QByteArrayList{R"({"type":"deactivate"})", R"({"type":"quit"})"}
                               << 1200;
    QTest::newRow("disconnected") << false << QByteArrayList{R"({"type":"quit"})"} << 300;
}

void TestTrayE2e::trayQuitTellsTheServiceAndEnds()
{
    QFETCH(bool, tunnelUp);
    QFETCH(QByteArrayList, frames);
    QFETCH(int, delay);
    if (tunnelUp) {
        pipe->send(R"({"type":"status","connected":true})"
                   "\n");
        // The window asks for a status after a tunnel comes up: proof the status was applied.
        pipe->send(R"({"type":"connected","pubkey":"pk","attempt":1})"
                   "\n");
        QTRY_COMPARE(pipe->lines().size(), 2);
    }
    QString menuPath;
    const int quit = desktop->menuItemId(item, QStringLiteral("Quit"), &menuPath);
    QVERIFY(quit > 0);
    const qsizetype before = pipe->lines().size();
    QElapsedTimer clock;
    clock.start();
    desktop->callItem(item, "com.canonical.dbusmenu", menuPath, "Event",
                      {quit, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u});
    QVERIFY(gui->waitForFinished(10000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(gui->exitStatus(), QProcess::NormalExit);
    QCOMPARE(gui->exitCode(), 0);
    QTRY_COMPARE(pipe->lines().mid(before), frames);
    QVERIFY2(elapsed >= delay && elapsed < delay + 1500, qPrintable(QString::number(elapsed)));
}

QTEST_GUILESS_MAIN(TestTrayE2e)
#include "test-tray-e2e.moc"
