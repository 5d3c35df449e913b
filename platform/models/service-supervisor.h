// The supervisor behind ServiceManager (service-manager.h): keeps the service
// records, answers the clients on its socket, launches services, relays
// controls over each service's channel and restarts crashed services.
// Everything runs on the supervisor's one event-loop thread.
//
// It ends itself once it is idle for a short while (no service process, no
// restart pending, no client connected; kernel-driver records hold nothing):
// the next root caller starts it again, and that start is no boot, so Auto
// services that were stopped stay stopped.
#pragma once

#include "platform/models/service-access-rule.h"
#include "platform/models/service-manager.h"
#include "platform/result.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLocalSocket;
class QSocketNotifier;

namespace OrvoPlatform {

class ServiceSupervisor : public QObject
{
    Q_OBJECT
public:
    explicit ServiceSupervisor(QObject* parent = nullptr);
    ~ServiceSupervisor() override;

    // Takes the supervisor lock, listens and loads the records. Fails with
    // 1055 when another supervisor holds the lock, or when the socket cannot be made.
    Result start();

    // A readable `signalFd` (a signalfd of SIGTERM and SIGINT) shuts down as
    // shutdownSupervisor() does.
    void watchTerminationSignals(int signalFd);

signals:
    void finished();

private:
    struct Client
    {
        uint uid = 0;
        bool interactive = false; // decided on connect
        quint32 access = ServiceManager::Connect;
        QByteArray inbox;
    };
    struct Waiter
    {
        QPointer<QLocalSocket> socket;
        quint32 control = 0;
    };
    struct Service
    {
        ServiceConfig config;
        FailureActions failure;
        ServiceAccessRule rule;
        bool deletePending = false;

        ServiceStatus status;
        qint64 pid = 0; // live process, possibly lingering after it reported stopped
        int channel = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray inbox;
        bool dispatched = false;
        bool stoppedReported = false;
        bool launchWhenGone = false;
        QList<Waiter> startWaiters;
        QList<Waiter> controlWaiters;
        int failures = 0;
        qint64 lastFailureMs = 0;
        quint64 generation = 0; // invalidates timers of an earlier launch (or record)
    };

    void onNewConnection();
    void onClientData(QLocalSocket* socket);
    void handleRequest(QLocalSocket* socket, const QJsonObject& request);
    void reply(QLocalSocket* socket, int error, const QJsonObject& extra = {});

    int opHello(Client& client, const QJsonObject& request);
    int opCreate(const Client& client, const QJsonObject& request);
    int opOpen(const Client& client, const QJsonObject& request);
    int opChange(const Client& client, const QJsonObject& request);
    int opFailureActions(const Client& client, const QJsonObject& request);
    int opAccessRule(const Client& client, const QJsonObject& request);
    int opDelete(const Client& client, const QJsonObject& request);
    // These reply themselves, possibly later.
    void opStart(QLocalSocket* socket, const Client& client, const QJsonObject& request);
    void opControl(QLocalSocket* socket, const Client& client, const QJsonObject& request);
    void opShutdown(QLocalSocket* socket, const Client& client);

    // The service named in `request` when it exists and `client` holds
    // `rights`; else null with `error` 1060 or 5.
    Service* find(const Client& client, const QJsonObject& request, quint32 rights, int* error);

    int startService(Service& s);
    int launchAfterPreviousEnds(Service& s);
    void launch(Service& s);
    void onChannelData(Service& s);
    void onStatusLine(Service& s, const QByteArray& line);
    void onDispatch(Service& s);
    void finishStart(Service& s, int error);
    void finishControls(Service& s, int error);
    void closeChannel(Service& s);
    void reapChildren();
    void onProcessEnded(Service& s, bool crashed);
    void scheduleRestart(Service& s);
    void removeIfDeleted(const QString& name);
    void checkSocketStillOurs();
    bool idle() const;
    void checkIdle();
    void beginShutdown();
    void continueShutdown();

    bool save(const Service& s) const;
    void loadRecords();
    QString recordPath(const QString& name) const;

    QLocalServer server;
    QHash<QLocalSocket*, Client> clients;
    QHash<QString, std::shared_ptr<Service>> services;
    QTimer reaper;
    QTimer watchdog;
    int lockFd = -1;
    quint64 socketInode = 0;
    bool shuttingDown = false;
    QPointer<QLocalSocket> shutdownRequester;
    qint64 shutdownDeadline = 0;
    int pendingRestarts = 0;
    QElapsedTimer idleFor; // runs while idle
    qint64 idleLimitMs;
};

} // namespace OrvoPlatform
