// The main service's backend: runs each tunnel in the tunnel daemon service.
#pragma once

#include "service/core/vpn-backend.h"

#include <QStringList>

class TunnelServiceBackend : public VpnBackend
{
    Q_OBJECT
public:
    explicit TunnelServiceBackend(QObject* parent = nullptr);

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;
    QString logs() override;
    void cleanLogs() override;

private:
    void appendLog(const QString& text);

    QStringList logRing;
};
