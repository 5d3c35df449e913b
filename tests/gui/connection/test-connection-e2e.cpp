// End to end (e2e): orvo-gui under a private X server (Xvfb with openbox and
// a stand-in tray host on a private session bus) with a stored WireGuard
// server and automatic connect on, against a real orvo-service --console with
// its default backend (the tunnel daemon through the supervisor), in a network
// namespace of the test's own with Debian's wireguard-go as the peer. The
// interface connects by itself, traffic goes through the tunnel, the home
// page and the tray tooltip follow, and the tray menu's Disconnect takes the
// tunnel down. Root only; skips otherwise.
#include "tests/service/backends/console-service.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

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

// The title of a StatusNotifierItem tool tip: (s a(iiay) s s).
QString toolTipTitle(const QDBusArgument& arg)
{
    QString iconName, title, text;
    arg.beginStructure();
    arg >> iconName;
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> w >> h >> bytes;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title >> text;
    arg.endStructure();
    return title;
}

} // namespace

class TestConnectionE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectsByItselfAndDisconnectsFromTheTray();

private:
    void storeServer(const QString& user);
    bool startGui(QString* why);
    QStringList bootLines() const;
    QString tooltip();
    int menuItem(const QString& label, QString* menuPath);
    QDBusMessage callItem(const QString& interface, const QString& path, const QString& method,
                          const QVariantList& args);
    bool handshakeSeen() const;
    qint64 peerReceived() const;

    QTemporaryDir root;
    WgServerLab server;
    OrvoTest::ConsoleService service;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<QProcess> gui;
    QString user;
    QString item;
};

void TestConnectionE2e::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateFolders(root);
    QString why;
    if (!OrvoTest::ConsoleService::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    desktop = std::make_unique<Desktop>();
    if (!desktop->start(root.path(), &why)) QSKIP(qPrintable(why));
    QVERIFY2(service.start(&why), qPrintable(why));
    user = root.filePath("gui");
    storeServer(user);
    QVERIFY2(startGui(&why), qPrintable(why));
}

void TestConnectionE2e::cleanupTestCase()
{
    if (gui) stop(gui.get());
    gui.reset();
    service.stopWithSupervisor();
    desktop.reset();
}

// The lab's client profile as a plain (unsealed) WireGuard server file, the
// only one in the list and current, with automatic connect on.
void TestConnectionE2e::storeServer(const QString& home)
{
    const QString config = home + "/config/ORVO";
    QDir().mkpath(config + "/orvo-gui/servers");
    QJsonObject profile = server.clientProfile().toJson();
    profile.insert("protocol", "wireguard");
    profile.insert("serverName", "Lab");
    const QString path = config + "/orvo-gui/servers/server-1.json";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(profile).toJson());
    file.close();
    QSettings settings(config + "/orvo-gui.conf", QSettings::IniFormat);
    settings.setValue("serverList", QStringList{path});
    settings.setValue("lastConfig", path);
    settings.setValue("autoConnect", true);
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

bool TestConnectionE2e::startGui(QString* why)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_RUNTIME_DIR", "runtime"},
                                           {"HOME", "home"},
                                           {"TMPDIR", "tmp"}}) {
        QDir().mkpath(user + '/' + folder);
        env.insert(variable, user + '/' + folder);
    }
    QFile::setPermissions(user + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The service's pipes (ORVO_PIPE_DIR is inherited); program data and the
    // supervisor program of the interface's own, so it starts nothing.
    env.insert("ORVO_PROGRAMDATA", user + "/programdata");
    env.insert("ORVO_SCM_PROGRAM", user + "/no-supervisor");
    env.insert("DBUS_SESSION_BUS_ADDRESS", desktop->busAddress);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", desktop->display);
    gui = std::make_unique<QProcess>();
    gui->setProcessEnvironment(env);
    gui->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gui->start(OrvoTest::programPath("orvo-gui"));
    const auto window = [] { return run("xdotool", {"search", "--onlyvisible", "--name", "^ORVO$"}); };
    if (!QTest::qWaitFor([&] { return !window().isEmpty(); }, 15000)) {
        *why = QStringLiteral("the window never showed");
        return false;
    }
    if (!QTest::qWaitFor([this] { return !desktop->watcher->items().isEmpty(); }, 10000)) {
        *why = QStringLiteral("the tray icon never registered");
        return false;
    }
    item = desktop->watcher->items().last();
    return true;
}

QStringList TestConnectionE2e::bootLines() const
{
    QFile file(user + "/runtime/orvo/orvo-gui-boot.log");
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line :
         QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts))
        lines << line.section(QLatin1Char(' '), 1);
    return lines;
}

QDBusMessage TestConnectionE2e::callItem(const QString& interface, const QString& path, const QString& method,
                                         const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(item.section('/', 0, 0), path, interface, method);
    call.setArguments(args);
    return desktop->connection().call(call, QDBus::Block, 5000);
}

QString TestConnectionE2e::tooltip()
{
    const QDBusMessage reply = callItem("org.freedesktop.DBus.Properties", "/StatusNotifierItem", "Get",
                                        {"org.kde.StatusNotifierItem", "ToolTip"});
    if (reply.arguments().isEmpty()) return {};
    return toolTipTitle(reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>());
}

int TestConnectionE2e::menuItem(const QString& label, QString* menuPath)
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
        if (entry.label == label) return entry.id;
    return -1;
}

// wg's latest handshake time of the client's key, 0 before the first one.
bool TestConnectionE2e::handshakeSeen() const
{
    const QString line = QString::fromLatin1(server.show("latest-handshakes")).trimmed();
    return line.startsWith(server.clientPublicKey) && line.section(QLatin1Char('\t'), 1).toLongLong() > 0;
}

// Bytes the peer's interface received from the client ("wg show transfer").
qint64 TestConnectionE2e::peerReceived() const
{
    const QString line = QString::fromLatin1(server.show("transfer")).trimmed();
    return line.section(QLatin1Char('\t'), 1, 1).toLongLong();
}

void TestConnectionE2e::connectsByItselfAndDisconnectsFromTheTray()
{
    if (!QTest::qWaitFor([this] { return bootLines().contains("home: Connected"); }, 30000))
        qWarning().noquote() << bootLines().join('\n');
    QVERIFY(bootLines().contains("home: Connected"));
    QVERIFY(handshakeSeen());
    QVERIFY(NetLab::output({"ip", "route", "get", WgServerLab::kServerTunnel}).contains("dev ORVO"));
    const qint64 received = peerReceived();
    QVERIFY(NetLab::ping(WgServerLab::kServerTunnel));
    QVERIFY(peerReceived() > received); // the echo went through the peer's WireGuard interface
    QString tip;
    QVERIFY2(QTest::qWaitFor(
                 [&] { return (tip = tooltip()).startsWith(QStringLiteral("ORVO — connected (")); }, 30000),
             qPrintable(tip));
    QVERIFY2(tip.contains(QString::fromLatin1(NetLab::kPeer4)), qPrintable(tip));
    const QStringList lines = bootLines();
    QVERIFY(lines.indexOf("home: Connecting…") >= 0);
    QVERIFY(lines.indexOf("home: Connecting…") < lines.indexOf("home: Connected"));

    QString menuPath;
    const int disconnect = menuItem(QStringLiteral("Disconnect"), &menuPath);
    QVERIFY(disconnect > 0);
    callItem("com.canonical.dbusmenu", menuPath, "Event",
             {disconnect, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u});
    QTRY_VERIFY_WITH_TIMEOUT(bootLines().contains("ipc send: deactivate (user disconnect)"), 5000);
    // The page's words after it said "Connected".
    const auto after = [this] {
        const QStringList lines = bootLines();
        return lines.mid(lines.lastIndexOf("home: Connected"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(after().contains("home: Disconnected"), 30000);
    QVERIFY(after().contains("home: Disconnecting…"));
    QVERIFY2(
        QTest::qWaitFor([&] { return (tip = tooltip()) == QStringLiteral("ORVO — disconnected"); }, 30000),
        qPrintable(tip));
    QTRY_VERIFY_WITH_TIMEOUT(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"), 10000);
    // The peer's own address answers outside a tunnel too: the route tells.
    QVERIFY(!NetLab::output({"ip", "route", "get", WgServerLab::kServerTunnel}).contains("dev ORVO"));
    QCOMPARE(gui->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestConnectionE2e)
#include "test-connection-e2e.moc"
