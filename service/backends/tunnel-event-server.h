// The tunnel daemon's publisher of its backend's events on \\.\pipe\orvo-tunnel.
// One current client (the main service) gets every frame; the last "connected"
// is replayed to every new client and a failure once, so a client that comes
// late or reconnects after a crash still learns the tunnel's state. A
// "connected" carries the backend's permits when its kill switch is engaged,
// so the main service's own switch can stand beside it.
#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;
class QTimer;
class VpnBackend;

namespace OrvoService {

class TunnelEventServer : public QObject
{
    Q_OBJECT
public:
    static const QString kPipeName; // \\.\pipe\orvo-tunnel
    static constexpr int kStatsIntervalMs = 1000;

    // `backend` is not owned and outlives the server. Signals emitted on other
    // threads are queued to the server's thread. Does not listen yet.
    explicit TunnelEventServer(VpnBackend* backend, QObject* parent = nullptr);
    ~TunnelEventServer() override;

    // Publishes the pipe for root only. Errors: "stale tunnel pipe exists" when
    // another server answers on the name, "tunnel pipe listen failed".
    bool listen(QString* error);

signals:
    // A new client became the current one (after its replay was sent).
    void clientAttached();

private:
    void onNewConnection();
    void onClientGone(QLocalSocket* socket);
    void onBackendConnected(const QString& pubkey);
    void onBackendDisconnected();
    void onBackendFailure(int errorCode);
    void onStatsTick();
    void send(const QJsonObject& frame);

    VpnBackend* backend;
    QTimer* statsTimer;
    QLocalServer server;
    QLocalSocket* client = nullptr;
    bool connectedLatch = false;
    QJsonObject latchedFrame;
    bool failurePending = false;
    int pendingCode = 0;
};

} // namespace OrvoService
