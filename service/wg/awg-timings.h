// Our tunables around the WireGuard protocol's own timers, shared by the
// pieces of the WireGuard backend. Tests shorten them; the service runs the
// defaults.
#pragma once

#include "platform/system-clock.h"

#include <QList>

struct AwgTimings
{
    int leashSeconds = 15;
    int fastLeashSeconds = 8;
    QList<int> rebindSeconds{4, 8, 12};
    QList<int> fastRebindSeconds{3, 6};
    qint64 suspendGapMs = 15000;
    qint64 noNetworkLimitMs = 600000;
    int pumpWaitMs = 1000;
    qint64 heartbeatMs = 5000;
    qint64 drainLineMs = 5000;
    qint64 dropLineMs = 5000;
    int sendRetryMs = 12;
    int watchdogNormalMs = 10000;
    int watchdogSilentGatewayMs = 30000;
    int watchdogAfterFailureMs = 2000;
    int probeWindowMs = 5000;
    int controlHandshakeAfterMs = 2000;
    int probePollMs = 50;
};

// Now on the monotonic clock that keeps counting through suspend, in ms.
inline qint64 awgNowMs()
{
    return qint64(OrvoPlatform::SystemClock::bootTimeMs());
}
