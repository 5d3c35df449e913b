// A backend that pretends: the tunnel "comes up" a second after activate, and
// nothing on the machine changes. For development and interface tests.
#pragma once

#include "service/core/log-ring.h"
#include "service/core/vpn-backend.h"

#include <QTimer>

class StubBackend : public VpnBackend
{
    Q_OBJECT
public:
    static constexpr int kBringUpDelayMs = 1000;

    explicit StubBackend(QObject* parent = nullptr);

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;
    QString logs() override;
    void cleanLogs() override;

private slots:
    void onTimer();

private:
    void appendLog(const QString& text);

    bool active = false;
    OrvoProto::InterfaceConfig profile;
    LogRing logRing{LogRing::kDefaultCapacity, LogRing::Stamp::DateTime};
    QTimer timer;
};
