// A backend for testing the adapter path without any server: it opens the
// adapter "ORVO", addresses it, reports connected at once and answers every
// ICMP echo request sent into it from a user-space pump. No socket, routes,
// DNS or kill switch.
#pragma once

#include "service/core/logging-backend.h"
#include "service/wg/wintun-adapter.h"

#include <atomic>
#include <memory>
#include <thread>

namespace OrvoPlatform {
class WaitEvent;
}

class WintunBackend : public LoggingBackend
{
    Q_OBJECT
public:
    explicit WintunBackend(QObject* parent = nullptr);
    ~WintunBackend() override;

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;

    WintunAdapter adapter;
    OrvoProto::InterfaceConfig profile;
    QString gatewayText;
    std::atomic<bool> active{false};
    std::unique_ptr<OrvoPlatform::WaitEvent> stopEvent;
    std::thread pumpThread;
    std::atomic<quint64> rxPackets{0};
    std::atomic<quint64> txPackets{0};
    std::atomic<quint64> icmpReplies{0};

private:
    void pumpLoop();
    void answer(const uint8_t* packet, quint32 len);
};
