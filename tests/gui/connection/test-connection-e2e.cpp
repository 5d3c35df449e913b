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
#include "tests/support/tray-desktop.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using OrvoTest::NetLab;
using OrvoTest::TrayDesktop;
using OrvoTest::WgServerLab;

namespace {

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
    bool handshakeSeen() const;
    qint64 peerReceived() const;

    QTemporaryDir root;
    WgServerLab server;
    OrvoTest::ConsoleService service;
    std::unique_ptr<TrayDesktop> desktop;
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
    desktop = std::make_unique<TrayDesktop>();
    if (!desktop->start(root.path(), &why)) QSKIP(qPrintable(why));
    QVERIFY2(service.start(&why), qPrintable(why));
    user = root.filePath("gui");
    storeServer(user);
    QVERIFY2(startGui(&why), qPrintable(why));
}

void TestConnectionE2e::cleanupTestCase()
{
    if (gui) OrvoTest::stopProcess(gui.get());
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
    const auto window = [] {
        return OrvoTest::runTool("xdotool", {"search", "--onlyvisible", "--name", "^ORVO$"});
    };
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

QString TestConnectionE2e::tooltip()
{
    const QDBusMessage reply =
        desktop->callItem(item, "org.freedesktop.DBus.Properties", "/StatusNotifierItem", "Get",
                          {"org.kde.StatusNotifierItem", "ToolTip"});
    if (reply.arguments().isEmpty()) return {};
    return toolTipTitle(reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>());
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
    const int disconnect = desktop->menuItemId(item, QStringLiteral("Disconnect"), &menuPath);
    QVERIFY(disconnect > 0);
    desktop->callItem(item, "com.canonical.dbusmenu", menuPath, "Event",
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
