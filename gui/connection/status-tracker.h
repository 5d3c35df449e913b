// The tunnel as the last applied status describes it: up or down, since
// when, and the traffic bases of the current connection, so that the tiles
// show what this connection moved rather than the backend's totals. A
// service that says since when its tunnel is up counts that tunnel's bytes
// itself: its stamp and counters stand as they are, so a window started
// while the tunnel is up shows what the one before it showed.
#pragma once

#include <QDateTime>
#include <QJsonObject>

class StatusTracker
{
public:
    struct Change
    {
        bool connected = false;
        bool changed = false; // the up/down value differs from the previous status
    };

    // Keeps `status` as the last applied one; a rising edge stamps `now`.
    Change apply(const QJsonObject& status, const QDateTime& now);
    // A connection start other than the sampled one takes the status's
    // counters as new bases.
    void sampleTraffic(const QDateTime& connectedSince);

    bool tunnelConnected() const { return connected; }
    QDateTime tunnelUpSince() const { return upSince; }
    // The service's stamp of the current tunnel; invalid when it gave none.
    QDateTime serviceUpSince() const { return serviceSince; }
    const QJsonObject& lastStatus() const { return last; }
    bool hasTraffic() const { return last.contains(QLatin1String("rxBytes")); }
    // Counters minus bases, 0 when not positive.
    double rxDelta() const;
    double txDelta() const;

private:
    QJsonObject last;
    bool connected = false;
    QDateTime upSince;
    QDateTime serviceSince;
    QDateTime sampleTime;
    double rxBase = 0;
    double txBase = 0;
};
