// The contract every tunnel backend implements and the pipe server drives.
#pragma once

#include "common/interface-config.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class VpnBackend : public QObject
{
    Q_OBJECT
public:
    explicit VpnBackend(QObject* parent = nullptr) : QObject(parent) {}
    ~VpnBackend() override = default;

    virtual void activate(const OrvoProto::InterfaceConfig& config) = 0;
    virtual void deactivate() = 0;
    // Base keys: connected, state ("connected", "handshaking", "disconnected"),
    // backend, server, rxBytes, txBytes; each backend adds its own.
    virtual QJsonObject status() = 0;
    // The log lines joined by "\n".
    virtual QString logs() = 0;
    virtual void cleanLogs() = 0;
    // The attempt number that belongs to the events emitted now.
    virtual int attempt() { return 0; }

signals:
    void connected(const QString& pubkey);
    void disconnected();
    void backendFailure(int errorCode);
};
