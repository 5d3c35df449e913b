/*
 * Brings up an X server, a window manager, a session bus and a tray host, then lets a test talk to
 * a tray item as a panel would. The order in TrayDesktop::start matters: openbox needs DISPLAY,
 * and the watcher needs the bus address. Items register on the watcher's thread while the test
 * thread may read the list, so a mutex guards it. callItem makes the blocking D-Bus calls, and
 * menuItemId uses it to find a menu entry by its label.
 */
#include "tests/support/tray-desktop.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStandardPaths>
#include <QTest>

namespace OrvoTest {

namespace {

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
    // The item is added before its children are read, which gives the depth-first order; one
    // without a label is kept with an empty string.
    items->append({id, properties.value("label").toString()});
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        // Each child is a variant around another (ia{sv}av) structure, so it is unwrapped before
        // the recursion.
        arg >> child;
        readLayout(child.variant().value<QDBusArgument>(), items);
    }
    arg.endArray();
    arg.endStructure();
}

} // namespace

QStringList TrayWatcher::items() const
{
    QMutexLocker locked(&lock);
    return registered;
}

void TrayWatcher::RegisterStatusNotifierItem(const QString& service)
{
    QMutexLocker locked(&lock);
    registered << service;
}

bool TrayDesktop::start(const QString& folder, QString* why)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (scripts/packages*.txt)").arg(tool);
            return false;
        }
    }
    if (!startX(why)) return false;
    bus.start("dbus-daemon",
              {"--session", "--nofork", "--print-address", "--address=unix:path=" + folder + "/session-bus"});
    // The daemon prints its address to stdout, so readable output shows that it is up and supplies
    // the line read into busAddress.
    if (!bus.waitForStarted() || !bus.waitForReadyRead(5000)) {
        *why = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    if (startWatcher()) return true;
    *why = QStringLiteral("the tray host stand-in could not take its name");
    return false;
}

// Xvfb on a display of its own choosing, then openbox once it manages the screen.
bool TrayDesktop::startX(QString* why)
{
    x.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QByteArray number;
    // The number may arrive in pieces, and only the newline shows it is complete: "99\n" then
    // gives the display ":99".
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
                return runTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            10000)) {
        *why = QStringLiteral("openbox did not start");
        return false;
    }
    return true;
}

bool TrayDesktop::startWatcher()
{
    watcher = new TrayWatcher;
    watcher->moveToThread(&thread);
    thread.start();
    bool served = false;
    // The connection is opened and the watcher registered on the watcher's own thread. Blocking
    // until the lambda ends keeps its reference to the local served valid and the result ready to
    // return.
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
    return served;
}

TrayDesktop::~TrayDesktop()
{
    if (watcher) {
        // The watcher lives on the other thread, so its deletion is queued there; wait() then
        // makes sure the thread has ended before the QThread member is destroyed.
        QMetaObject::invokeMethod(watcher, &QObject::deleteLater);
        thread.quit();
        thread.wait();
    }
    QDBusConnection::disconnectFromBus("tray-host");
    QDBusConnection::disconnectFromBus("test");
    stopProcess(&bus);
    stopProcess(&wm);
    stopProcess(&x);
}

QDBusConnection TrayDesktop::connection()
{
    return QDBusConnection::connectToBus(busAddress, "test");
}

QDBusMessage TrayDesktop::callItem(const QString& item, const QString& interface, const QString& path,
                                   const QString& method, const QVariantList& args)
{
    // Only the part before the first slash is the bus name: ":1.5/StatusNotifierItem" gives
    // ":1.5".
    QDBusMessage call = QDBusMessage::createMethodCall(item.section('/', 0, 0), path, interface, method);
    call.setArguments(args);
    return connection().call(call, QDBus::Block, 5000);
}

int TrayDesktop::menuItemId(const QString& item, const QString& label, QString* menuPath)
{
    const QDBusMessage menu = callItem(item, "org.freedesktop.DBus.Properties", "/StatusNotifierItem", "Get",
                                       {"org.kde.StatusNotifierItem", "Menu"});
    if (menu.arguments().isEmpty()) return -1;
    *menuPath = menu.arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    // Asks for the tree from the root entry 0, at unlimited depth (-1), with an empty name list
    // for all properties.
    const QDBusMessage layout =
        callItem(item, "com.canonical.dbusmenu", *menuPath, "GetLayout", {0, -1, QStringList()});
    // A good reply holds a revision and then the layout, so a shorter one, such as an error, has
    // no tree to read.
    if (layout.arguments().size() < 2) return -1;
    QList<MenuItem> items;
    readLayout(layout.arguments().at(1).value<QDBusArgument>(), &items);
    // When labels repeat, the first entry in depth-first order wins.
    for (const MenuItem& entry : items)
        if (entry.label == label) return entry.id;
    return -1;
}

QString runTool(const QString& program, const QStringList& args)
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

void stopProcess(QProcess* process)
{
    if (process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(3000)) process->kill();
    process->waitForFinished(3000);
}

} // namespace OrvoTest
