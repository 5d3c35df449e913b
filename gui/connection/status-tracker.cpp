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

// A stamp ahead of this clock reads as now: the uptime never counts down.
QDateTime serviceStamp(const QJsonObject& status, const QDateTime& now)
{
    const QJsonValue value = status.value(OrvoProto::StatusKey::UpSince);
    if (!status.value(OrvoProto::StatusKey::Connected).toBool(false) || !value.isDouble() ||
        value.toDouble() <= 0)
        return {};
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC);
    return stamp.isValid() && stamp < now ? stamp : now;
}

} // namespace

StatusTracker::Change StatusTracker::apply(const QJsonObject& status, const QDateTime& now)
{
    last = status;
    const bool previous = connected;
    connected = status.value(StatusKey::Connected).toBool(false);
    serviceSince = serviceStamp(status, now);
    if (connected && !previous) upSince = now;
    if (serviceSince.isValid()) upSince = serviceSince;
    return {connected, connected != previous};
}

void StatusTracker::sampleTraffic(const QDateTime& connectedSince)
{
    if (connectedSince == sampleTime) return;
    sampleTime = connectedSince;
    const bool own = serviceSince.isValid(); // the service's counters are this tunnel's
    rxBase = own ? 0 : counter(last, StatusKey::RxBytes);
    txBase = own ? 0 : counter(last, StatusKey::TxBytes);
}

double StatusTracker::rxDelta() const
{
    return positive(counter(last, StatusKey::RxBytes) - rxBase);
}

double StatusTracker::txDelta() const
{
    return positive(counter(last, StatusKey::TxBytes) - txBase);
}
