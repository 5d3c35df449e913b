#include "service/backends/tunnel-service-backend.h"

#include "platform/error-codes.h"

#include <QDateTime>

namespace {
constexpr int kRingSize = 512;
}

TunnelServiceBackend::TunnelServiceBackend(QObject* parent) : VpnBackend(parent) {}

// The tunnel daemon service cannot be started yet, so every activation fails
// the way a daemon that did not start does.
void TunnelServiceBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    Q_UNUSED(config);
    appendLog(QStringLiteral("activate: tunnel daemon service is not available on this build"));
    qWarning("tunnel service: activate refused: the tunnel daemon service is not available");
    emit backendFailure(OrvoError::TunnelServiceFailed);
}

void TunnelServiceBackend::deactivate()
{
    emit disconnected();
}

QJsonObject TunnelServiceBackend::status()
{
    return {{"connected", false},
            {"state", "disconnected"},
            {"backend", "tunnel-service"},
            {"tunnelService", "unavailable"}};
}

QString TunnelServiceBackend::logs()
{
    return logRing.join(QLatin1Char('\n'));
}

void TunnelServiceBackend::cleanLogs()
{
    logRing.clear();
}

void TunnelServiceBackend::appendLog(const QString& text)
{
    logRing.append(QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + text);
    while (logRing.size() > kRingSize)
        logRing.removeFirst();
}
