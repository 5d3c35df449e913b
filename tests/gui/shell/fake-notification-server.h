// A private session bus with a stand-in notification server
// (org.freedesktop.Notifications) that records every notification. The server
// answers on a thread of its own, so a blocking call from the test thread gets
// its reply.
#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace OrvoTest {

struct ShownNotification
{
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;
    int answerDelayMs = 0; // a server that answers late
    QList<ShownNotification> shown() const;

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);

private:
    mutable QMutex lock;
    QList<ShownNotification> notifications;
};

class FakeNotificationBus
{
public:
    ~FakeNotificationBus();
    // Starts a bus daemon listening in `folder`; false with the reason when it cannot.
    bool start(const QString& folder, QString* why);
    QString address() const { return busAddress; }
    // Puts the server on the bus (or takes it off) with these capabilities.
    void serve(bool on, const QStringList& capabilities = {}, int answerDelayMs = 0);
    QList<ShownNotification> shown() const { return server ? server->shown() : QList<ShownNotification>(); }

private:
    QProcess daemon;
    QThread thread;
    NotificationServer* server = nullptr;
    QString busAddress;
    bool registered = false;
};

} // namespace OrvoTest
