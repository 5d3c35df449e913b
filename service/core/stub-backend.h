// A backend that pretends: the tunnel "comes up" a second after activate, and
// nothing on the machine changes. For development and interface tests.
#pragma once

#include "service/core/logging-backend.h"

#include <QTimer>

class StubBackend : public LoggingBackend
{
    Q_OBJECT
public:
    static constexpr int kBringUpDelayMs = 1000;

    explicit StubBackend(QObject* parent = nullptr);

    void activate(const OrvoProto::InterfaceConfig& config) override;
    void deactivate() override;
    QJsonObject status() override;

private slots:
    void onTimer();

private:
    bool active = false;
    OrvoProto::InterfaceConfig profile;
    QTimer timer;
};
