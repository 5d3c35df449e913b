#include "service/core/ipc-server.h"

#include "common/control-protocol.h"
#include "common/frame-reader.h"
#include "platform/error-codes.h"
#include "platform/local-pipe.h"
#include "service/core/vpn-backend.h"

#include <QHash>
#include <QJsonDocument>
#include <QLocalSocket>

const QString IpcServer::kPipeName = OrvoProto::kControlPipe;

namespace {

using Command = void (IpcServer::*)(QLocalSocket*, const QJsonObject&);
namespace Type = OrvoProto::FrameType;
namespace Key = OrvoProto::FrameKey;

} // namespace

IpcServer::IpcServer(VpnBackend* backend, QObject* parent) : QObject(parent), backend(backend)
{
    connect(backend, &VpnBackend::connected, this, &IpcServer::onBackendConnected);
    connect(backend, &VpnBackend::disconnected, this, &IpcServer::onBackendDisconnected);
    connect(backend, &VpnBackend::backendFailure, this, &IpcServer::onBackendFailure);
    connect(&server, &QLocalServer::newConnection, this, &IpcServer::onNewConnection);
}

IpcServer::~IpcServer()
{
    const QSet<QLocalSocket*> open = std::exchange(clients, {});
    for (QLocalSocket* socket : open) {
        socket->disconnect(this);
        socket->disconnectFromServer();
    }
}

bool IpcServer::listen(QString* error)
{
    return OrvoPlatform::LocalPipe::listen(server, kPipeName, OrvoPlatform::LocalPipe::Access::LocalUsers,
                                           error);
}

void IpcServer::broadcast(const QJsonObject& event)
{
    const QByteArray frame = OrvoProto::encodeFrame(event);
    // A write can make a vanished client report its disconnect; walk a copy.
    const QSet<QLocalSocket*> targets = clients;
    for (QLocalSocket* socket : targets) {
        if (!clients.contains(socket) || socket->state() != QLocalSocket::ConnectedState) continue;
        socket->write(frame);
        socket->flush();
    }
}

void IpcServer::onNewConnection()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        clients.insert(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onClientDisconnected(socket); });
    }
}

void IpcServer::onReadyRead(QLocalSocket* socket)
{
    if (!clients.contains(socket)) return;
    auto* reader = socket->findChild<OrvoProto::FrameReader*>(QString(), Qt::FindDirectChildrenOnly);
    if (!reader) reader = new OrvoProto::FrameReader(socket);
    const QList<QByteArray> frames = reader->feed(socket->readAll());
    for (const QByteArray& frame : frames) {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(frame, &parseError);
        if (!doc.isObject()) {
            qWarning("IPC: invalid frame dropped (%s)", qUtf8Printable(parseError.errorString()));
            continue;
        }
        handleCommand(socket, doc.object());
    }
    if (reader->overLimit()) {
        qWarning("IPC: client dropped: more than %lld bytes without a newline",
                 qlonglong(OrvoProto::FrameReader::kMaxPendingBytes));
        socket->abort();
    }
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
