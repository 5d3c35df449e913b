// The main window around the service link: the start-up step that gets the
// service running, the quit flow as the service sees it, close without a tray,
// the way back from the tray, the restart of a language or theme change,
// autostart and the notification fallback. Offscreen, with a stand-in for the
// machine's service answers and a pipe server of the test's own.
#include "gui/app/mainwindow.h"
#include "gui/base/formatters.h"
#include "gui/base/process-state.h"
#include "gui/connection/connection-section.h"
#include "gui/connection/pages/home-page.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/shell-section.h"
#include "gui/shell/single-instance.h"
#include "gui/shell/system-service-control.h"
#include "platform/autostart-entry.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/base/fake-pipe-server.h"
#include "tests/gui/base/fake-service-control.h"
#include "tests/support/test-environment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QStringList elevationLines()
{
    return WindowFixture::bootLines().filter(QRegularExpression("^elev: "));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the application's event loop until something quits it; returns how
// long that took from the start of `action`.
qint64 runLoopAfter(QObject* context, const std::function<void()>& action)
{
    QElapsedTimer clock;
    QTimer::singleShot(0, context, [&] {
        clock.start();
        action();
    });
    QApplication::exec();
    return clock.elapsed();
}

} // namespace

class TestServiceLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUpStep_data();
    void startUpStep();
    void quitFlow_data();
    void quitFlow();
    void closeWithoutATrayEndsTheInterface();
    void closeEndsTheServiceItStarted_data();
    void closeEndsTheServiceItStarted();
    void trayBringsTheWindowBack_data();
    void trayBringsTheWindowBack();
    void restart_data();
    void restart();
    void restartKeepsWhatTheUserSaw();
    void resetKeepsNothing();
    void sameThemeAgainDoesNothing();
    void autostartFollowsTheProgram();
    void notificationWithoutAServerFallsBack();

private:
    QTemporaryDir root;
    FakeServiceControl control;
};

void TestServiceLink::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    OrvoTest::isolateFolders(root);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root.filePath("no-bus")));
    control.appDir = root.filePath("app");
    QDir().mkpath(control.appDir);
    QFile program(control.serviceProgram());
    QVERIFY(program.open(QIODevice::WriteOnly));
}

void TestServiceLink::init()
{
    WindowFixture::reset();
    const QString appDir = control.appDir;
    control = FakeServiceControl();
    control.appDir = appDir;
    control.admin = true; // no start-up step unless a test wants it
    setServiceControl(&control);
}

void TestServiceLink::cleanup()
{
    setServiceControl(nullptr);
    QApplication::setQuitOnLastWindowClosed(true);
}

void TestServiceLink::startUpStep_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("startAccepted");
    QTest::addColumn<bool>("promptAllowed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("elevations");

    const QString no = QStringLiteral("elev: question branch, running=no");
    QTest::newRow("running") << false << true << false << true
                             << QStringList{"elev: question branch, running=yes"} << 0;
    QTest::newRow("stopped, users may start it")
        << false << false << true << true << QStringList{no, "elev: silent StartService accepted"} << 0;
    QTest::newRow("stopped, no start right")
        << false << false << false << true
        << QStringList{no, "elev: silent start unavailable — UAC install-start",
                       "elev: install-start launched"}
        << 1;
    QTest::newRow("successor of a restart")
        << false << false << false << false
        << QStringList{no, "elev: silent start unavailable — no prompt (--no-admin-prompt)"} << 0;
    QTest::newRow("elevated interface: no step") << true << false << false << true << QStringList() << 0;
}

// The step runs 800 ms after construction; a mark armed after construction
// for 900 ms comes after it.
void TestServiceLink::startUpStep()
{
    QFETCH(bool, admin);
    QFETCH(bool, running);
    QFETCH(bool, startAccepted);
    QFETCH(bool, promptAllowed);
    QFETCH(QStringList, lines);
    QFETCH(int, elevations);
    control.admin = admin;
    control.running = running;
    control.startAccepted = startAccepted;
    OrvoUi::setAdminPromptAllowed(promptAllowed);
    MainWindow window;
    bool marked = false;
    QTimer::singleShot(900, &window, [&marked] { marked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(marked, 5000);
    QCOMPARE(elevationLines(), lines);
    QCOMPARE(control.elevated.size(), elevations);
    if (elevations) QCOMPARE(control.elevated.at(0).args, QStringList{"--install-start"});
    QCOMPARE(control.serviceStarts, running || admin ? 0 : 1);
}

void TestServiceLink::quitFlow_data()
{
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<int>("delay");
    QTest::newRow("connected") << true << QByteArrayList{R"({"type":"deactivate"})", R"({"type":"quit"})"}
                               << 1200;
    QTest::newRow("disconnected") << false << QByteArrayList{R"({"type":"quit"})"} << 300;
}

// Quit from the tray: the frames the service receives, and when the event loop ends.
void TestServiceLink::quitFlow()
{
    QFETCH(bool, tunnelUp);
    QFETCH(QByteArrayList, frames);
    QFETCH(int, delay);
    FakePipeServer pipe;
    QVERIFY(pipe.listen());
    MainWindow window;
    window.show();
    QTRY_COMPARE(pipe.lines(), QByteArrayList{R"({"type":"status"})"});
    if (tunnelUp) {
        pipe.send(R"({"type":"status","connected":true})"
                  "\n");
        QTRY_VERIFY(window.state->tunnelConnected());
    }
    const qint64 elapsed = runLoopAfter(&window, [&window] { window.shellSection->onTrayQuit(); });
    QTRY_COMPARE(pipe.lines().mid(1), frames);
    QVERIFY2(elapsed >= delay && elapsed < delay + 800, qPrintable(QString::number(elapsed)));
    QVERIFY(window.quitting);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.shellSection->trayIcon->isVisible());
    QCOMPARE(WindowFixture::bootLines().count("ipc send: deactivate+quit (quit flow)"), tunnelUp ? 1 : 0);
}

// Offscreen there is no tray: closing ends the interface (the last window
// closes and the event loop with it) rather than hiding it into nothing.
void TestServiceLink::closeWithoutATrayEndsTheInterface()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(window.shellSection->trayIcon);
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window.isVisible());
}

void TestServiceLink::closeEndsTheServiceItStarted_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::newRow("started here, no tunnel") << true << false << QByteArrayList{R"({"type":"quit"})"};
    QTest::newRow("started here, tunnel up") << true << true << QByteArrayList{};
    QTest::newRow("someone else's") << false << false << QByteArrayList{};
}

// Without a tray, closing ends a portable service this window started, but
// never a tunnel that is up, nor a service someone else runs.
void TestServiceLink::closeEndsTheServiceItStarted()
{
    QFETCH(bool, started);
    QFETCH(bool, tunnelUp);
    QFETCH(QByteArrayList, frames);
    FakePipeServer pipe;
    QVERIFY(pipe.listen());
    MainWindow window;
    window.show();
    QTRY_COMPARE(pipe.lines(), QByteArrayList{R"({"type":"status"})"});
    if (started) {
        window.ipc.spawnService();
        QCOMPARE(control.detached.size(), 1);
        QCOMPARE(control.detached.first().args, QStringList{"--console"});
    }
    QCOMPARE(window.ipc.ownsService(), started);
    if (tunnelUp) {
        pipe.send(R"({"type":"status","connected":true})"
                  "\n");
        QTRY_VERIFY(window.state->tunnelConnected());
    }
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window.isVisible());
    // The pipe answers what reached it before the loop ended.
    QTRY_COMPARE(pipe.lines().mid(1), frames);
    QCOMPARE(WindowFixture::bootLines().count("close: the service started here keeps the tunnel up"),
             started && tunnelUp ? 1 : 0);
}

void TestServiceLink::trayBringsTheWindowBack_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("shown");
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("context menu") << int(QSystemTrayIcon::Context) << false;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << false;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
}

void TestServiceLink::trayBringsTheWindowBack()
{
    QFETCH(int, reason);
    QFETCH(bool, shown);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();
    emit window.shellSection->trayIcon->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(window.isVisible(), shown);
    window.hide();
    window.shellSection->trayShowAction->trigger();
    QVERIFY(window.isVisible());
}

void TestServiceLink::restart_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("args");

    const QStringList plain{"--no-admin-prompt", "--successor"};
    QTest::newRow("language") << false << "lang"
                              << "ru" << plain;
    QTest::newRow("same language still restarts") << false << "lang"
                                                  << "en" << plain;
    QTest::newRow("theme") << false << "theme"
                           << "light" << plain;
    QTest::newRow("elevated: successor only") << true << "theme"
                                              << "system" << QStringList{"--successor"};
}

// The successor starts with its arguments in order, after the new setting is
// on disk and after the single-instance name is free; this process then quits.
void TestServiceLink::restart()
{
    QFETCH(bool, admin);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, args);
    control.admin = admin;
    QByteArray onDisk;
    bool nameFree = false;
    control.onDetached = [&](const FakeServiceControl::Start&) {
        onDisk = readAll(QSettings().fileName());
        SingleInstanceGuard successor;
        nameFree = successor.claim(1) == SingleInstanceGuard::Claim::Instance;
    };
    SingleInstanceGuard guard;
    QCOMPARE(guard.claim(1), SingleInstanceGuard::Claim::Instance);
    MainWindow window;
    window.shellSection->instanceGuard = &guard;
    if (key == "lang")
        window.shellSection->pickLanguage(value);
    else
        window.shellSection->pickTheme(value);
    QCOMPARE(control.detached.size(), 1);
    QCOMPARE(control.detached.at(0).program, QCoreApplication::applicationFilePath());
    QCOMPARE(control.detached.at(0).args, args);
    QCOMPARE(control.detached.at(0).workDir, QString());
    QVERIFY2(onDisk.contains((key + "=" + value).toUtf8()), onDisk.constData());
    QVERIFY(nameFree);
    QVERIFY(window.quitting);
    QVERIFY(!window.shellSection->trayIcon->isVisible());
}

// A theme change with the tunnel up: the successor shows the service's
// uptime and counts (not its own from zero), simple mode as it was although a
// server was added since, and the page with its way back.
void TestServiceLink::restartKeepsWhatTheUserSaw()
{
    using P = OrvoUi::PageId;
    FakePipeServer pipe;
    QVERIFY(pipe.listen());
    const qint64 upSince = QDateTime::currentMSecsSinceEpoch() - 3723000;
    const QByteArray status =
        R"({"type":"status","connected":true,"state":"connected","backend":"wireguard",)"
        R"("server":"203.0.113.9","rxBytes":31488,"txBytes":10400,"upSince":)" +
        QByteArray::number(upSince) + "}\n";
    const auto uptimeShown = [](MainWindow& window) {
        return QTime::fromString(window.connectionSection->homePage->uptimeValue()->text(), "hh:mm:ss");
    };
    QList<int> history;
    {
        MainWindow window;
        window.show();
        QTRY_COMPARE(pipe.lines(), QByteArrayList{R"({"type":"status"})"});
        pipe.send(status);
        QTRY_VERIFY(window.state->tunnelConnected());
        QVERIFY(OrvoUi::simpleModeOn()); // no server yet
        QVERIFY(uptimeShown(window) >= QTime(1, 2, 3));
        QSettings().setValue("serverList", QStringList{root.filePath("added.conf")});
        window.showPage(int(P::SettingsMenu), true);
        window.showPage(int(P::Theme), true);
        history = window.pageHistory.entries();
        QCOMPARE(history.size(), 2);
        window.shellSection->pickTheme("light");
        QCOMPARE(control.detached.size(), 1);
    }
    OrvoUi::setSimpleModeOn(false);
    MainWindow successor;
    successor.show();
    QTRY_COMPARE(pipe.lines().size(), 2); // its own status question
    pipe.send(status);
    QTRY_VERIFY(successor.state->tunnelConnected());
    QVERIFY(OrvoUi::simpleModeOn());
    QCOMPARE(successor.pages->currentIndex(), int(P::Theme));
    QCOMPARE(successor.pageHistory.entries(), history);
    const QTime uptime = uptimeShown(successor);
    QVERIFY2(uptime >= QTime(1, 2, 3) && uptime < QTime(1, 3, 3), qPrintable(uptime.toString()));
    QCOMPARE(successor.connectionSection->homePage->rxValue()->text(), formatBytesRich(31488));
    QCOMPARE(successor.connectionSection->homePage->txValue()->text(), formatBytesRich(10400));
    // Taken once: the next start opens as any start does.
    QVERIFY(!QSettings().contains("restartView/page"));
}

// After the reset of all settings the successor starts from nothing.
void TestServiceLink::resetKeepsNothing()
{
    MainWindow window;
    window.showPage(int(OrvoUi::PageId::Application), true);
    QSettings().clear();
    QSettings().sync();
    window.shellSection->restartInterface({"--successor"}, 600);
    QCOMPARE(control.detached.size(), 1);
    QVERIFY(QSettings().allKeys().isEmpty());
}

void TestServiceLink::sameThemeAgainDoesNothing()
{
    QSettings().setValue("theme", "light");
    MainWindow window;
    window.shellSection->pickTheme("light");
    QVERIFY(control.detached.isEmpty());
    QVERIFY(!window.quitting);
}

void TestServiceLink::autostartFollowsTheProgram()
{
    MainWindow window;
    window.shellSection->setAutostart(true);
    window.shellSection->setAutostart(true);
    const QString entry = OrvoPlatform::AutostartEntry::filePath();
    QCOMPARE(QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files), QStringList{"orvo-gui.desktop"});
    const QString exec =
        "Exec=" + OrvoPlatform::AutostartEntry::execValue(QCoreApplication::applicationFilePath()) + "\n";
    QVERIFY(readAll(entry).contains(exec.toUtf8()));
    window.shellSection->setAutostart(false);
    QVERIFY(!QFile::exists(entry));
}

// No notification server (here: no bus at all): false, and the tray balloon
// carries the text instead.
void TestServiceLink::notificationWithoutAServerFallsBack()
{
    MainWindow window;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!window.shellSection->showStateNotification("ORVO", "Connected"));
    QVERIFY(clock.elapsed() < 2000);
}

QTEST_MAIN(TestServiceLink)
#include "test-service-link.moc"
