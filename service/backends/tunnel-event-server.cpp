/*
 * Passes the backend's events to the main service as frames over a local pipe that only root may
 * open. Backend signals arrive in the three onBackend methods, which remember the state and call
 * send; a timer adds statistics while connected. There is one current client, the newest, and send
 * drops frames when there is none. That is why the connected frame and the last failure are kept
 * and replayed in onNewConnection.
 */
#include "service/backends/tunnel-event-server.h"

#include "common/control-protocol.h"
#include "common/frame-reader.h"
#include "platform/local-pipe.h"
#include "service/core/vpn-backend.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

namespace OrvoService {

namespace {

namespace Type = OrvoProto::FrameType;
namespace Key = OrvoProto::FrameKey;
namespace PermitKey = OrvoProto::PermitKey;

} // namespace

const QString TunnelEventServer::kPipeName = OrvoProto::kTunnelPipe;

// The server must be built before the backend is activated, or early signals are missed. The timer
// starts at once, but onStatsTick does nothing until there is a connection and a client.
TunnelEventServer::TunnelEventServer(VpnBackend* backend, QObject* parent)
    : QObject(parent), backend(backend), statsTimer(new QTimer(this))
{
    connect(backend, &VpnBackend::connected, this, &TunnelEventServer::onBackendConnected);
    connect(backend, &VpnBackend::disconnected, this, &TunnelEventServer::onBackendDisconnected);
    connect(backend, &VpnBackend::backendFailure, this, &TunnelEventServer::onBackendFailure);
    statsTimer->setInterval(kStatsIntervalMs);
    connect(statsTimer, &QTimer::timeout, this, &TunnelEventServer::onStatsTick);
    statsTimer->start();
    connect(&server, &QLocalServer::newConnection, this, &TunnelEventServer::onNewConnection);
}

// The sockets are children of `server`, so they are found there and destroyed with it.
TunnelEventServer::~TunnelEventServer()
{
    // Closing the server must not call back into a half-destroyed object.
    for (QLocalSocket* socket : server.findChildren<QLocalSocket*>())
        socket->disconnect(this);
    server.close();
}

// Only a failure text that starts with "stale" is told apart; every other one becomes the general
// message.
bool TunnelEventServer::listen(QString* error)
{
    const OrvoPlatform::Result listening =
        OrvoPlatform::LocalPipe::listen(server, kPipeName, OrvoPlatform::LocalPipe::Access::RootOnly);
    if (listening.ok()) return true;
    if (error)
        *error = listening.text().startsWith(QLatin1String("stale"))
                     ? QStringLiteral("stale tunnel pipe exists")
                     : QStringLiteral("tunnel pipe listen failed");
    return false;
}

// With several connections waiting, each becomes the client in turn and the last one stays.
void TunnelEventServer::onNewConnection()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        // An earlier client stays open until its peer closes it, but gets nothing more.
        client = socket;
        // The socket is captured because `client` may point to a newer one by the time this one
        // closes.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onClientGone(socket); });
        // A live connection goes first; a pending failure then stays pending for a later client.
        if (connectedLatch) {
            send(latchedFrame);
        } else if (failurePending) {
            failurePending = false;
            send({{Key::Type, Type::BackendFailure}, {Key::ErrorCode, pendingCode}});
        }
        emit clientAttached();
    }
}

void TunnelEventServer::onClientGone(QLocalSocket* socket)
{
    // Only the current client's end frees the slot: a replaced one closing late
    // must not cut the main service off.
    if (socket == client) client = nullptr;
    socket->deleteLater();
}

// Stores the frame before sending it, so a client that attaches later gets the same one, permits
// included.
void TunnelEventServer::onBackendConnected(const QString& pubkey)
{
    latchedFrame = {{Key::Type, Type::Connected}, {Key::Pubkey, pubkey}};
    // A zero LUID means there are no permits to pass on, and the member is left out. The LUID
    // travels as text because a JSON number, read as a double, is exact only up to 2^53.
    if (const TunnelPermits p = backend->tunnelPermits(); p.tunnelLuid != 0)
        latchedFrame.insert(Key::Permits, QJsonObject{{PermitKey::TunnelLuid, QString::number(p.tunnelLuid)},
                                                      {PermitKey::Server, p.server},
                                                      {PermitKey::Port, p.serverPort},
                                                      {PermitKey::Ipsec, p.ipsec}});
    connectedLatch = true;
    send(latchedFrame);
}

void TunnelEventServer::onBackendDisconnected()
{
    // The old latchedFrame may stay, since it is replayed only while the latch is set.
    connectedLatch = false;
    send({{Key::Type, Type::Disconnected}});
}

void TunnelEventServer::onBackendFailure(int errorCode)
{
    // Kept until a new client has been told, even when this send reaches one.
    failurePending = true;
    // Only the newest code is kept: after failures 5 and 7 with no client, the next client hears
    // of 7 alone.
    pendingCode = errorCode;
    send({{Key::Type, Type::BackendFailure}, {Key::ErrorCode, errorCode}});
}

void TunnelEventServer::onStatsTick()
{
    // Asks the backend for its status only when someone will receive it.
    if (!connectedLatch || !client) return;
    QJsonObject stats = backend->status();
    // Added last, so it replaces any such member in the backend's own status.
    stats.insert(Key::Type, Type::Stats);
    send(stats);
}

void TunnelEventServer::send(const QJsonObject& frame)
{
    if (!client || client->state() != QLocalSocket::ConnectedState) return;
    client->write(OrvoProto::encodeFrame(frame));
    // Writes out now and does not wait for the event loop: the daemon activates its backend before
    // the loop starts and deactivates it after the loop ends.
    client->flush();
}

} // namespace OrvoService
