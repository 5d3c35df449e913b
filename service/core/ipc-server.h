// The service's end of the control pipe: any number of local clients, one
// JSON command per line in, replies and broadcast events out.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QObject>

#include <functional>

class QLocalSocket;
class QTimer;
class VpnBackend;

class IpcServer : public QObject
{
    Q_OBJECT
public:
    static const QString kPipeName; // \\.\pipe\orvo

    // How much unsent output one client may have. Above the high-water mark
    // its input is left unread until the output drains; a client above the
    // hard limit for longer than `hardLimitMs` is dropped.
    struct FlowLimits
    {
        qint64 highWaterBytes = 4 << 20;
        qint64 hardLimitBytes = 16 << 20;
        int hardLimitMs = 10000;
    };

    // `backend` is not owned; its owner deletes it after this server.
    explicit IpcServer(VpnBackend* backend, QObject* parent = nullptr);
    ~IpcServer() override;

    bool listen(QString* error = nullptr);
    // Console mode only: what "quit" runs after telling every client.
    void setQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }

    void broadcast(const QJsonObject& event);
    void setFlowLimits(const FlowLimits& limits) { flowLimits = limits; }
    // Which peer uids are served; by default root and the machine's interactive users.
    void setAccessCheck(std::function<bool(uint)> check) { accessCheck = std::move(check); }

private slots:
    void onNewConnection();
    void onBackendConnected(const QString& pubkey);
    void onBackendDisconnected();
    void onBackendFailure(int errorCode);

private:
    // Read in pieces of this size, so a client that is held back waits in the system.
    static constexpr qint64 kReadChunkBytes = 64 << 10;

    // Per client, beside its socket and frame reader.
    struct Flow
    {
        QList<QByteArray> unhandled; // frames read, waiting for the output to drain
        bool holding = false;        // input left unread until the output drains
        bool handling = false;       // a frame of this client is being handled
        QTimer* backlog = nullptr;   // runs while the output is above the hard limit
    };

    bool admit(QLocalSocket* socket);
    void refuse(QLocalSocket* socket, uint uid);
    void onReadyRead(QLocalSocket* socket);
    void handleUnhandled(QLocalSocket* socket);
    void handleFrame(QLocalSocket* socket, const QByteArray& frame);
    void onBytesWritten(QLocalSocket* socket);
    void watchBacklog(QLocalSocket* socket);
    void dropIfStuck(QLocalSocket* socket);
    void onClientDisconnected(QLocalSocket* socket);
    void handleCommand(QLocalSocket* socket, const QJsonObject& frame);
    void reply(QLocalSocket* socket, const QJsonObject& answer);

    void onActivate(QLocalSocket* socket, const QJsonObject& frame);
    void onDeactivate(QLocalSocket* socket, const QJsonObject& frame);
    void onStatus(QLocalSocket* socket, const QJsonObject& frame);
    void onLogs(QLocalSocket* socket, const QJsonObject& frame);
    void onCleanLogs(QLocalSocket* socket, const QJsonObject& frame);
    void onQuit(QLocalSocket* socket, const QJsonObject& frame);

    VpnBackend* backend;
    QLocalServer server;
    QHash<QLocalSocket*, Flow> clients;
    std::function<void()> quitHandler;
    FlowLimits flowLimits;
    std::function<bool(uint)> accessCheck;
    QHash<uint, QElapsedTimer> refusalLogged; // one log line per uid per minute
};
