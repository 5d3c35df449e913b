// A private desktop for tests of a program with a tray icon: Xvfb with
// openbox, a session bus daemon, and a stand-in tray host (the
// StatusNotifierWatcher that desktop panels run) answering on a thread of its
// own, so a blocking call from the test thread gets its reply.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantList>

namespace OrvoTest {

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
    QStringList items() const;
public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString&) {}

private:
    mutable QMutex lock;
    QStringList registered; // lock
};

class TrayDesktop
{
public:
    ~TrayDesktop();
    // Starts the X server (and points DISPLAY at it), the window manager, a
    // bus listening in `folder` and the tray host; false with the reason when
    // a tool is missing or one of them does not come up.
    bool start(const QString& folder, QString* why);
    // The test thread's own connection to the session bus.
    QDBusConnection connection();
    // A blocking call (5 s at most) to the tray item `item`, as it registered
    // with the watcher ("service/path").
    QDBusMessage callItem(const QString& item, const QString& interface, const QString& path,
                          const QString& method, const QVariantList& args);
    // The id of the entry labelled `label` in the item's menu, and the path the
    // menu is served at; -1 when there is no such entry.
    int menuItemId(const QString& item, const QString& label, QString* menuPath);

    QString display;
    QString busAddress;
    TrayWatcher* watcher = nullptr;

private:
    bool startX(QString* why);
    bool startWatcher();

    QProcess x;
    QProcess wm;
    QProcess bus;
    QThread thread;
};

// The trimmed output of a program that ends within 10 s; empty otherwise.
QString runTool(const QString& program, const QStringList& args);
// Ends a process: asked first, killed after 3 s.
void stopProcess(QProcess* process);

} // namespace OrvoTest
