// The service's end of the control pipe: any number of local clients, one
// JSON command per line in, replies and broadcast events out.
#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QSet>

#include <functional>

class QLocalSocket;
class VpnBackend;

class IpcServer : public QObject
{
    Q_OBJECT
public:
    static const QString kPipeName; // \\.\pipe\orvo

    // `backend` is not owned; its owner deletes it after this server.
    explicit IpcServer(VpnBackend* backend, QObject* parent = nullptr);
    ~IpcServer() override;

    bool listen(QString* error = nullptr);
    // Console mode only: what "quit" runs after telling every client.
    void setQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }

    void broadcast(const QJsonObject& event);

private slots:
    void onNewConnection();
    void onBackendConnected(const QString& pubkey);
    void onBackendDisconnected();
    void onBackendFailure(int errorCode);

private:
    void onReadyRead(QLocalSocket* socket);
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
    QSet<QLocalSocket*> clients;
    std::function<void()> quitHandler;
};
