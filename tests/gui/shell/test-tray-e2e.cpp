// orvo-gui with a real tray: under a private X server (Xvfb) with openbox, a
// private session bus carrying a stand-in tray host (the StatusNotifierWatcher
// that desktop panels run), and a pipe server of the test's own in place of
// the service. Closing hides the window into the tray while the pipe stays
// up, activating the tray icon brings it back, and the tray menu's Quit tells
// the service and ends the program after the delay.
#include "tests/gui/base/fake-pipe-server.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void stop(QProcess* process)
{
    if (process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(3000)) process->kill();
    process->waitForFinished(3000);
}

// The panel's side of the tray protocol: items register here.
class TrayWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker locked(&lock);
        return registered;
    }
public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        QMutexLocker locked(&lock);
        registered << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    mutable QMutex lock;
    QStringList registered;
};

// Xvfb with openbox, a bus daemon, and the watcher answering on a thread of its own.
class Desktop
{
public:
    bool start(const QString& folder, QString* why)
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                *why = QStringLiteral("%1 is not installed (scripts/packages*.txt)").arg(tool);
                return false;
            }
        }
        x.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        while (!number.contains('\n') && x.waitForReadyRead(10000))
            number += x.readAllStandardOutput();
        if (!number.contains('\n')) {
            *why = QStringLiteral("Xvfb did not start");
            return false;
        }
        display = ':' + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", display.toLatin1());
        wm.start("openbox", {"--sm-disable"});
        if (!QTest::qWaitFor(
                [] {
                    return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
                },
                10000)) {
            *why = QStringLiteral("openbox did not start");
            return false;
        }
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address",
                                  "--address=unix:path=" + folder + "/session-bus"});
        if (!bus.waitForStarted() || !bus.waitForReadyRead(5000)) {
            *why = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        busAddress = QString::fromUtf8(bus.readLine()).trimmed();
        watcher = new TrayWatcher;
        watcher->moveToThread(&thread);
        thread.start();
        bool served = false;
        QMetaObject::invokeMethod(
            watcher,
            [this, &served] {
                QDBusConnection connection = QDBusConnection::connectToBus(busAddress, "tray-host");
                served = connection.registerService("org.kde.StatusNotifierWatcher") &&
                         connection.registerObject("/StatusNotifierWatcher", watcher,
                                                   QDBusConnection::ExportAllSlots |
                                                       QDBusConnection::ExportAllProperties);
            },
            Qt::BlockingQueuedConnection);
        if (!served) *why = QStringLiteral("the tray host stand-in could not take its name");
        return served;
    }
    ~Desktop()
    {
        if (watcher) {
            QMetaObject::invokeMethod(watcher, &QObject::deleteLater);
            thread.quit();
            thread.wait();
        }
        QDBusConnection::disconnectFromBus("tray-host");
        QDBusConnection::disconnectFromBus("test");
        stop(&bus);
        stop(&wm);
        stop(&x);
    }
    QDBusConnection connection() { return QDBusConnection::connectToBus(busAddress, "test"); }

    QString display;
    QString busAddress;
    TrayWatcher* watcher = nullptr;

private:
    QProcess x;
    QProcess wm;
    QProcess bus;
    QThread thread;
};

struct MenuItem
{
    int id = 0;
    QString label;
};

// The items of a com.canonical.dbusmenu layout, depth first: (ia{sv}av).
void readLayout(const QDBusArgument& arg, QList<MenuItem>* items)
{
    int id = 0;
    QVariantMap properties;
    arg.beginStructure();
    arg >> id >> properties;
    items->append({id, properties.value("label").toString()});
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        readLayout(child.variant().value<QDBusArgument>(), items);
    }
    arg.endArray();
    arg.endStructure();
}

} // namespace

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
        return run("xdotool", {"search", "--onlyvisible", "--name", "^ORVO$"}).section('\n', 0, 0);
    }
    QDBusMessage callItem(const QString& interface, const QString& path, const QString& method,
                          const QVariantList& args);
    int quitItemId(QString* menuPath);

    QTemporaryDir root;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<FakePipeServer> pipe;
    std::unique_ptr<QProcess> gui;
    QString item; // the interface's tray item on the bus
    QString windowId;
};

void TestTrayE2e::initTestCase()
{
    QVERIFY(root.isValid());
    desktop = std::make_unique<Desktop>();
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
    if (gui) stop(gui.get());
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

QDBusMessage TestTrayE2e::callItem(const QString& interface, const QString& path, const QString& method,
                                   const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(item.section('/', 0, 0), path, interface, method);
    call.setArguments(args);
    return desktop->connection().call(call, QDBus::Block, 5000);
}

// The Quit entry of the tray menu, and the path the menu is served at.
int TestTrayE2e::quitItemId(QString* menuPath)
{
    const QDBusMessage menu = callItem("org.freedesktop.DBus.Properties", "/StatusNotifierItem", "Get",
                                       {"org.kde.StatusNotifierItem", "Menu"});
    if (menu.arguments().isEmpty()) return -1;
    *menuPath = menu.arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    const QDBusMessage layout =
        callItem("com.canonical.dbusmenu", *menuPath, "GetLayout", {0, -1, QStringList()});
    if (layout.arguments().size() < 2) return -1;
    QList<MenuItem> items;
    readLayout(layout.arguments().at(1).value<QDBusArgument>(), &items);
    for (const MenuItem& entry : items)
        if (entry.label == QLatin1String("Quit")) return entry.id;
    return -1;
}

void TestTrayE2e::closeHidesIntoTheTrayAndTheIconBringsItBack()
{
    // Under load the window manager can drop a key that arrives before it has
    // focused the window: press again until the window is hidden.
    bool hidden = false;
    for (int attempt = 0; attempt < 6 && !hidden; ++attempt) {
        run("xdotool", {"windowactivate", "--sync", windowId, "key", "alt+F4"});
        hidden = QTest::qWaitFor([this] { return visibleWindow().isEmpty(); }, 5000);
    }
    QVERIFY2(hidden, "the window stayed shown after alt+F4");
    QCOMPARE(gui->state(), QProcess::Running);
    callItem("org.kde.StatusNotifierItem", "/StatusNotifierItem", "Activate", {0, 0});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindow(), windowId, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(run("xdotool", {"getactivewindow"}), windowId, 15000);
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
    const int quit = quitItemId(&menuPath);
    QVERIFY(quit > 0);
    const qsizetype before = pipe->lines().size();
    QElapsedTimer clock;
    clock.start();
    callItem("com.canonical.dbusmenu", menuPath, "Event",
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
