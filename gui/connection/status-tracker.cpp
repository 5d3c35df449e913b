#include "gui/connection/status-tracker.h"

namespace {

double counter(const QJsonObject& status, const char* key)
{
    return status.value(QLatin1String(key)).toDouble(0);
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
    connected = status.value(QLatin1String("connected")).toBool(false);
    if (connected && !previous) upSince = now;
    return {connected, connected != previous};
}

void StatusTracker::sampleTraffic(const QDateTime& connectedSince)
{
    if (connectedSince == sampleTime) return;
    sampleTime = connectedSince;
    rxBase = counter(last, "rxBytes");
    txBase = counter(last, "txBytes");
}

double StatusTracker::rxDelta() const
{
    return positive(counter(last, "rxBytes") - rxBase);
}

double StatusTracker::txDelta() const
{
    return positive(counter(last, "txBytes") - txBase);
}
