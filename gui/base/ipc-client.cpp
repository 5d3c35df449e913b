/*
 * Runs the control pipe as an event-driven loop: connectToService builds a fresh socket and
 * reader, onConnected checks the serving process and asks for a status, and onReadyRead cuts the
 * bytes into frames that handleFrame turns into signals. A loss goes through serviceDown to
 * doServiceDown, which reports it and starts the timer for onRetryTimer, where the service may be
 * started before the next connect. peerTrusted gates sending, and downMark keeps one loss from
 * being reported twice. The attempt source, service control and boot-log sink are optional and
 * tested before use.
 */
#include "gui/base/ipc-client.h"

#include "common/control-protocol.h"
#include "common/frame-reader.h"
#include "common/sealed-blob.h"
#include "gui/base/interface-state.h"
#include "gui/base/service-control.h"
#include "gui/base/text-translation.h"
#include "platform/local-pipe.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

namespace Type = OrvoProto::FrameType;
namespace Key = OrvoProto::FrameKey;

namespace {

QString pipePath()
{
    return OrvoPlatform::LocalPipe::socketPath(OrvoProto::kControlPipe);
}

} // namespace

IpcClient::IpcClient() : QObject(nullptr) {}

IpcClient::~IpcClient()
{
    // The reader is created without an owner, so it is freed by hand here and in connectToService.
    delete reader;
    reader = nullptr;
    // Cut before the delete, so that a signal sent while the socket closes cannot reach a client
    // that is already being destroyed.
    if (socket) disconnect(socket, nullptr, this, nullptr);
    delete socket;
}

void IpcClient::boot(const char* line) const
{
    boot(QString::fromUtf8(line));
}

void IpcClient::boot(const QString& line) const
{
    if (bootLogSink) bootLogSink(line);
}

void IpcClient::connectToService()
{
    boot("ipc: creating socket");
    if (socket) {
        // Cut first: the old socket's last signals must not count as a new loss.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        // Deleted later rather than at once, because a reconnect can be asked for from a slot that
        // the old socket's own signal is still running.
        socket->deleteLater();
    }
    socket = new QLocalSocket(this);
    // Trust belongs to one connection: a new socket starts without it, and nothing is sent until
    // onConnected has checked the new peer.
    peerTrusted = false;
    delete reader;
    reader = new OrvoProto::FrameReader;
    boot("ipc: connecting");
    // The signals are connected before connectToServer, so that a result reported during that call
    // is not missed.
    connect(socket, &QLocalSocket::connected, this, &IpcClient::onConnected);
    connect(socket, &QLocalSocket::readyRead, this, &IpcClient::onReadyRead);
    connect(socket, &QLocalSocket::errorOccurred, this, &IpcClient::serviceDown);
    connect(socket, &QLocalSocket::disconnected, this, &IpcClient::serviceDown);
    boot("ipc: connectToServer called");
    socket->connectToServer(pipePath(), QIODevice::ReadWrite);
    boot("ipc: connectToServer returned");
}

bool IpcClient::isConnected() const
{
    return socket && socket->state() == QLocalSocket::ConnectedState && peerTrusted;
}

int IpcClient::attempt() const
{
    return attemptSource ? attemptSource->attempt() : ownAttempt;
}

// Only root or this user may serve the pipe: anyone else could collect the
// private keys of every profile sent to it.
void IpcClient::onConnected()
{
    // uint(-1) marks an account that was not determined; if it is still there after a refusal, the
    // log says "unknown" instead of 4294967295.
    uint uid = uint(-1);
    if (!OrvoPlatform::LocalPipe::isTrustedServer(socket->socketDescriptor(), &uid)) {
        const QString who = uid == uint(-1) ? QStringLiteral("unknown") : QString::number(uid);
        boot(QStringLiteral("ipc: pipe refused, served by uid %1").arg(who));
        emit logLine(t("the service pipe is served by another account (uid %1) — not used",
                       "пайп сервиса обслуживает чужая учётная запись (uid %1) — не используется")
                         .arg(who));
        dropConnection();
        return;
    }
    // Must be set before requestStatus, since send drops frames while isConnected is false.
    peerTrusted = true;
    emit logLine(t("service pipe connected", "подключено к пайпу сервиса"));
    requestStatus();
}

void IpcClient::onReadyRead()
{
    // A slot on one of the emitted signals can call connectToService, which replaces the socket
    // and deletes the reader. The frames are a local list and outlive that; comparing sockets
    // keeps the old connection's remaining frames from being handled.
    const QPointer<QLocalSocket> current = socket;
    const QList<QByteArray> frames = reader->feed(socket->readAll());
    for (const QByteArray& frame : frames) {
        if (socket != current) return; // a handler reconnected
        handleFrame(frame);
    }
    if (socket == current && reader->overLimit()) {
        boot("ipc: frame over 1 MiB without a newline, connection dropped");
        dropConnection();
    }
}

void IpcClient::dropConnection()
{
    peerTrusted = false;
    if (socket) socket->abort();
    // Called directly, so the loss is handled whether or not abort makes the socket emit a signal;
    // downMark absorbs a second call.
    serviceDown();
}

void IpcClient::handleFrame(const QByteArray& line)
{
    // Bytes that are not a JSON object give an empty object rather than an error, a missing
    // attempt reads as 0, and a type without a branch below is dropped without a log line.
    const QJsonObject frame = QJsonDocument::fromJson(line).object();
    const QString type = frame.value(Key::Type).toString();
    const int attempt = frame.value(Key::Attempt).toInt();
    if (type == Type::Connected) {
        emit tunnelUp(frame.value(Key::Pubkey).toString(), attempt);
    } else if (type == Type::Disconnected) {
        emit tunnelDown(attempt);
    } else if (type == Type::BackendFailure) {
        emit tunnelFailed(
            QStringLiteral("backend failure (code %1)").arg(frame.value(Key::ErrorCode).toInt()), attempt);
    } else if (type == Type::Status) {
        emit statusUpdated(frame);
    } else if (type == Type::Error) {
        emit logLine(t("the service refused this account (%1)", "сервис отказал этой учётной записи (%1)")
                         .arg(frame.value(Key::Message).toString()));
    } else if (type == Type::Logs) {
        const QStringList lines = frame.value(Key::Logs).toString().split(
            QLatin1Char(OrvoProto::kLogSeparator), Qt::SkipEmptyParts);
        for (const QString& text : lines)
            emit logLine(text);
    }
}

void IpcClient::activateFile(const QString& configPath)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly)) {
        emit logLine(t("cannot open %1", "не удалось открыть %1").arg(configPath));
        return;
    }
    const QJsonObject config = QJsonDocument::fromJson(OrvoProto::unsealConfig(file.readAll())).object();
    // Broken JSON, a non-object and an empty object all end here, before an attempt number is used
    // up.
    if (config.isEmpty()) {
        emit logLine(t("config is not a JSON object", "конфиг не является JSON-объектом"));
        return;
    }
    activateJson(config);
}

void IpcClient::activateJson(const QJsonObject& config)
{
    sendActivate(config, attemptSource ? attemptSource->nextAttempt() : ++ownAttempt);
}

void IpcClient::sendActivate(const QJsonObject& config, int attempt)
{
    QJsonObject frame = config;
    // insert replaces an existing key, so a type or attempt already present in the profile cannot
    // override the command's own.
    frame.insert(Key::Type, Type::Activate);
    frame.insert(Key::Attempt, attempt);
    send(frame);
}

void IpcClient::deactivate()
{
    send({{Key::Type, Type::Deactivate}});
}

void IpcClient::requestStatus()
{
    send({{Key::Type, Type::Status}});
}

void IpcClient::quit()
{
    send({{Key::Type, Type::Quit}});
}

bool IpcClient::cleanLogs(QString* error)
{
    // Writes the frame itself instead of going through send, which drops it silently when
    // unconnected and returns nothing the caller could report.
    if (!isConnected()) {
        if (error) *error = QStringLiteral("the service pipe is not connected");
        return false;
    }
    const QByteArray frame = OrvoProto::encodeFrame({{Key::Type, Type::CleanLogs}});
    if (socket->write(frame) != frame.size()) {
        if (error) *error = socket->errorString();
        return false;
    }
    socket->flush();
    return true;
}

void IpcClient::send(const QJsonObject& frame)
{
    if (!isConnected()) return;
    socket->write(OrvoProto::encodeFrame(frame));
    socket->flush();
}

// Both errorOccurred and disconnected may come for one loss; the deferral
// lets the socket reach its final state before it is looked at.
void IpcClient::serviceDown()
{
    boot("ipc: serviceDown entered");
    QTimer::singleShot(0, this, &IpcClient::doServiceDown);
}

void IpcClient::doServiceDown()
{
    boot("ipc: doServiceDown entered");
    // For one loss, two deferred calls may arrive: the first sets downMark, the second finds it
    // set, so one tunnelDown and one timer result. The state test also makes a late call harmless
    // when a newer socket is already connecting or connected.
    if (socket && socket->state() == QLocalSocket::UnconnectedState && !downMark) {
        downMark = true;
        boot("ipc: emitting tunnelDown");
        emit tunnelDown(-1);
        boot("ipc: tunnelDown emitted");
        emit logLine(t("service unreachable — will retry", "сервис недоступен — повтор"));
        QTimer::singleShot(kRetryDelayMs, this, &IpcClient::onRetryTimer);
    }
    boot("ipc: doServiceDown done");
}

void IpcClient::onRetryTimer()
{
    // Cleared before the new attempt so that its failure can pass the test in doServiceDown and
    // schedule the next retry; left set, the loop would end after one round.
    downMark = false;
    // The connect follows whatever spawnService did, even nothing: a failed connect is what brings
    // the next round.
    if (!OrvoPlatform::LocalPipe::isAnswering(pipePath(), kProbeTimeoutMs)) spawnService();
    connectToService();
}

bool IpcClient::runasInstallStart()
{
    if (!serviceControl) return false;
    const QString program = serviceControl->serviceProgram();
    if (!QFileInfo(program).isFile()) {
        boot(QStringLiteral("elev: install-start impossible, %1 not found").arg(program));
        return false;
    }
    QString why;
    switch (serviceControl->startElevated(program, {QStringLiteral("--install-start")},
                                          serviceControl->applicationDir(), &why)) {
    case ServiceControl::Elevated::Started:
        boot("elev: install-start launched");
        return true;
    case ServiceControl::Elevated::UnsafeLocation:
        boot(QStringLiteral("elev: install-start not asked for, %1 is writable by other users").arg(why));
        emit logLine(t("orvo-service not run as administrator: other users can change %1",
                       "orvo-service не запущен от администратора: %1 могут менять другие")
                         .arg(why));
        return false;
    case ServiceControl::Elevated::Refused:
    case ServiceControl::Elevated::Failed:
        break;
    }
    // Refused and Failed both arrive here and are told to the boot log only, while UnsafeLocation
    // also reaches the user through logLine.
    boot(QStringLiteral("elev: install-start refused: %1").arg(why));
    return false;
}

void IpcClient::spawnService()
{
    if (!serviceControl) return;
    // An installed service returns before the portable start, so ownService keeps its value and
    // the retry loop merely waits for the pipe.
    if (serviceControl->serviceInstalled()) {
        emit logLine(t("waiting for the ORVO service pipe", "ожидаем пайп службы ORVO"));
        return;
    }
    const QString program = serviceControl->serviceProgram();
    if (!QFileInfo(program).isFile()) {
        emit logLine(t("orvo-service not found next to orvo-gui", "orvo-service не найден рядом с orvo-gui"));
        return;
    }
    const bool started = serviceControl->startDetached(program, {QStringLiteral("--console")},
                                                       serviceControl->applicationDir());
    // Only raised here, never lowered: a failed start does not withdraw ownership of a service
    // started earlier.
    if (started) ownService = true;
    emit logLine(started ? t("orvo-service spawned (portable)", "orvo-service запущен (portable)")
                         : t("cannot spawn orvo-service", "не удалось запустить orvo-service"));
}
