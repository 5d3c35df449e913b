#include "gui/connection/status-tracker.h"

#include "common/control-protocol.h"
namespace {

namespace StatusKey = OrvoProto::StatusKey;

double counter(const QJsonObject& status, QLatin1String key)
{
    return status.value(key).toDouble(0);
}

double positive(double value)
{
    return value > 0 ? value : 0;
}

} // namespace

StatusTracker::Change StatusTracker::apply(const QJsonObject& status, const QDateTime& now)
{
    last = status;
    const bool previous = connected;
    connected = status.value(StatusKey::Connected).toBool(false);
    if (connected && !previous) upSince = now;
    return {connected, connected != previous};
}

void StatusTracker::sampleTraffic(const QDateTime& connectedSince)
{
    if (connectedSince == sampleTime) return;
    sampleTime = connectedSince;
    rxBase = counter(last, StatusKey::RxBytes);
    txBase = counter(last, StatusKey::TxBytes);
}

double StatusTracker::rxDelta() const
{
    return positive(counter(last, StatusKey::RxBytes) - rxBase);
}

double StatusTracker::txDelta() const
{
    return positive(counter(last, StatusKey::TxBytes) - txBase);
}
