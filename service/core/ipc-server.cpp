#include "service/core/ipc-server.h"

#include "common/control-protocol.h"
#include "common/frame-reader.h"
#include "platform/error-codes.h"
#include "platform/interactive-user.h"
#include "platform/local-pipe.h"
#include "service/core/service-log.h"
#include "service/core/vpn-backend.h"

#include <QHash>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

const QString IpcServer::kPipeName = OrvoProto::kControlPipe;

namespace {

using Command = void (IpcServer::*)(QLocalSocket*, const QJsonObject&);
namespace Type = OrvoProto::FrameType;
namespace Key = OrvoProto::FrameKey;

constexpr qint64 kRefusalLogMs = 60000;
constexpr int kRefusalGraceMs = 500; // time a refused client has to read its answer

} // namespace

IpcServer::IpcServer(VpnBackend* backend, QObject* parent)
    : QObject(parent), backend(backend), accessCheck(&OrvoPlatform::InteractiveUser::isInteractive)
{
    connect(backend, &VpnBackend::connected, this, &IpcServer::onBackendConnected);
    connect(backend, &VpnBackend::disconnected, this, &IpcServer::onBackendDisconnected);
    connect(backend, &VpnBackend::backendFailure, this, &IpcServer::onBackendFailure);
    connect(&server, &QLocalServer::newConnection, this, &IpcServer::onNewConnection);
}

IpcServer::~IpcServer()
{
    const QList<QLocalSocket*> open = clients.keys();
    clients.clear();
    for (QLocalSocket* socket : open) {
        socket->disconnect(this);
        socket->disconnectFromServer();
    }
}

bool IpcServer::listen(QString* error)
{
    const OrvoPlatform::Result listening =
        OrvoPlatform::LocalPipe::listen(server, kPipeName, OrvoPlatform::LocalPipe::Access::LocalUsers);
    if (!listening.ok() && error) *error = listening.text();
    return listening.ok();
}

void IpcServer::broadcast(const QJsonObject& event)
{
    const QByteArray frame = OrvoProto::encodeFrame(event);
    // A write can make a vanished client report its disconnect; walk a copy.
    const QList<QLocalSocket*> targets = clients.keys();
    for (QLocalSocket* socket : targets) {
        if (!clients.contains(socket) || socket->state() != QLocalSocket::ConnectedState) continue;
        socket->write(frame);
        socket->flush();
        watchBacklog(socket);
    }
}

void IpcServer::onNewConnection()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        if (!admit(socket)) continue;
        clients.insert(socket, Flow());
        // Bytes of a client that is held back wait in the system, not here.
        socket->setReadBufferSize(kReadChunkBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::bytesWritten, this, [this, socket] { onBytesWritten(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onClientDisconnected(socket); });
    }
}

// The peer's credentials come from the kernel, never from what it sends: a
// system account or nobody must not switch the kill switch or the tunnel.
bool IpcServer::admit(QLocalSocket* socket)
{
    uint uid = uint(-1);
    if (OrvoPlatform::LocalPipe::peerCredentials(socket->socketDescriptor(), &uid) && accessCheck(uid))
        return true;
    refuse(socket, uid);
    return false;
}

void IpcServer::refuse(QLocalSocket* socket, uint uid)
{
    auto logged = refusalLogged.find(uid);
    if (logged == refusalLogged.end() || logged->hasExpired(kRefusalLogMs)) {
        qWarning("control pipe: uid %u refused", uid);
        refusalLogged[uid].start();
    }
    // Closing over unread input would reset the connection and could lose the
    // answer, so what the client sends is read and thrown away until it is closed.
    connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->readAll();
    socket->write(OrvoProto::encodeFrame({{Key::Type, Type::Error},
                                          {Key::ErrorCode, OrvoError::AccessDenied},
                                          {Key::Message, OrvoProto::kNotAllowed}}));
    socket->flush();
    QTimer::singleShot(kRefusalGraceMs, socket, [socket] {
        socket->readAll();
        socket->disconnectFromServer();
    });
}

void IpcServer::onReadyRead(QLocalSocket* socket)
{
    const auto flow = clients.find(socket);
    if (flow == clients.end() || flow->holding) return;
    auto* reader = socket->findChild<OrvoProto::FrameReader*>(QString(), Qt::FindDirectChildrenOnly);
    if (!reader) reader = new OrvoProto::FrameReader(socket);
    flow->unhandled += reader->feed(socket->readAll());
    handleUnhandled(socket);
    if (clients.contains(socket) && reader->overLimit()) {
        qWarning("IPC: client dropped: more than %lld bytes without a newline",
                 qlonglong(OrvoProto::FrameReader::kMaxPendingBytes));
        socket->abort();
    }
}

// Handles the client's frames in order while its unsent output stays at or
// below the high-water mark; the rest waits until the output drains, and
// meanwhile nothing more is read from the client.
void IpcServer::handleUnhandled(QLocalSocket* socket)
{
    for (auto flow = clients.find(socket); flow != clients.end(); flow = clients.find(socket)) {
        if (flow->unhandled.isEmpty() || flow->handling) {
            flow->holding = false;
            return;
        }
        if (socket->bytesToWrite() > flowLimits.highWaterBytes) {
            flow->holding = true;
            return;
        }
        const QByteArray frame = flow->unhandled.takeFirst();
        flow->handling = true;
        handleFrame(socket, frame);
        if (const auto still = clients.find(socket); still != clients.end()) still->handling = false;
    }
}

void IpcServer::handleFrame(QLocalSocket* socket, const QByteArray& frame)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &parseError);
    if (!doc.isObject()) {
        qWarning("IPC: invalid frame dropped (%s)", qUtf8Printable(parseError.errorString()));
        return;
    }
    handleCommand(socket, doc.object());
}

void IpcServer::onBytesWritten(QLocalSocket* socket)
{
    const auto flow = clients.find(socket);
    if (flow == clients.end()) return;
    watchBacklog(socket);
    if (!flow->holding || flow->handling || socket->bytesToWrite() > flowLimits.highWaterBytes) return;
    handleUnhandled(socket);
    // What the client sent while it was held back is read now.
    const auto after = clients.find(socket);
    if (after != clients.end() && !after->holding) onReadyRead(socket);
}

// A client above the hard limit gets a deadline to drain; one that does not
// is dropped, so a client that never reads cannot hold the service's memory.
void IpcServer::watchBacklog(QLocalSocket* socket)
{
    const auto flow = clients.find(socket);
    if (flow == clients.end()) return;
    if (socket->bytesToWrite() <= flowLimits.hardLimitBytes) {
        if (flow->backlog) flow->backlog->stop();
        return;
    }
    if (!flow->backlog) {
        flow->backlog = new QTimer(socket);
        flow->backlog->setSingleShot(true);
        connect(flow->backlog, &QTimer::timeout, this, [this, socket] { dropIfStuck(socket); });
    }
    if (!flow->backlog->isActive()) flow->backlog->start(flowLimits.hardLimitMs);
}

void IpcServer::dropIfStuck(QLocalSocket* socket)
{
    if (!clients.contains(socket) || socket->bytesToWrite() <= flowLimits.hardLimitBytes) return;
    qWarning("IPC: client dropped: %lld bytes unsent for more than %d ms", qlonglong(socket->bytesToWrite()),
             flowLimits.hardLimitMs);
    socket->abort();
}

void IpcServer::onClientDisconnected(QLocalSocket* socket)
{
    if (!clients.remove(socket)) return;
    socket->disconnect(this);
    socket->deleteLater();
}

void IpcServer::handleCommand(QLocalSocket* socket, const QJsonObject& frame)
{
    static const QHash<QString, Command> commands = {
        {Type::Activate, &IpcServer::onActivate},   {Type::Deactivate, &IpcServer::onDeactivate},
        {Type::Status, &IpcServer::onStatus},       {Type::Logs, &IpcServer::onLogs},
        {Type::CleanLogs, &IpcServer::onCleanLogs}, {Type::Quit, &IpcServer::onQuit},
    };
    const QString type = frame.value(Key::Type).toString();
    if (type.isEmpty()) {
        qWarning("IPC: frame without type ignored");
        return;
    }
    const Command command = commands.value(type);
    if (!command) {
        qWarning("IPC: unknown command '%s'", qUtf8Printable(type));
        return;
    }
    (this->*command)(socket, frame);
}

void IpcServer::reply(QLocalSocket* socket, const QJsonObject& answer)
{
    if (socket->state() != QLocalSocket::ConnectedState) return;
    socket->write(OrvoProto::encodeFrame(answer));
    socket->flush();
    watchBacklog(socket);
}

void IpcServer::onActivate(QLocalSocket* socket, const QJsonObject& frame)
{
    OrvoProto::InterfaceConfig config;
    QString error;
    if (!OrvoProto::parseInterfaceConfig(frame, &config, &error)) {
        qWarning("IPC: invalid configuration: %s", qUtf8Printable(error));
        reply(socket, {{Key::Type, Type::BackendFailure}, {Key::ErrorCode, OrvoError::ProfileRejected}});
        return;
    }
    backend->activate(config);
}

void IpcServer::onDeactivate(QLocalSocket*, const QJsonObject&)
{
    backend->deactivate();
}

void IpcServer::onStatus(QLocalSocket* socket, const QJsonObject&)
{
    QJsonObject status = backend->status();
    status.insert(Key::Type, Type::Status);
    reply(socket, status);
}

void IpcServer::onLogs(QLocalSocket* socket, const QJsonObject&)
{
    QString text = backend->logs();
    text.replace(QLatin1Char('\n'), QLatin1Char(OrvoProto::kLogSeparator));
    reply(socket, {{Key::Type, Type::Logs}, {Key::Logs, text}});
}

void IpcServer::onCleanLogs(QLocalSocket*, const QJsonObject&)
{
    backend->cleanLogs();
    OrvoService::clearDaemonLog();
}

void IpcServer::onQuit(QLocalSocket*, const QJsonObject&)
{
    if (!quitHandler) {
        qWarning("IPC: quit ignored (service-managed lifecycle)");
        return;
    }
    broadcast({{Key::Type, Type::Disconnected}});
    quitHandler();
}

void IpcServer::onBackendConnected(const QString& pubkey)
{
    broadcast({{Key::Type, Type::Connected}, {Key::Pubkey, pubkey}, {Key::Attempt, backend->attempt()}});
}

void IpcServer::onBackendDisconnected()
{
    broadcast({{Key::Type, Type::Disconnected}, {Key::Attempt, backend->attempt()}});
}

void IpcServer::onBackendFailure(int errorCode)
{
    broadcast(
        {{Key::Type, Type::BackendFailure}, {Key::ErrorCode, errorCode}, {Key::Attempt, backend->attempt()}});
}
