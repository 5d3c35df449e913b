// The Xray backend's health watchdog: repeats the end-to-end probe through the
// SOCKS port while the tunnel is active and tears the tunnel down after three
// failures in a row, unless the local network itself is gone, in which case
// it holds the tunnel (probing on quietly) for up to ten minutes.
#pragma once

#include "service/backends/xray-guard-owner.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <thread>

namespace OrvoPlatform {
class WaitEvent;
}

struct XrayWatchdogTimings
{
    int idleMs = 10000;                     // between probes while they pass
    int retryMs = 2000;                     // after a failed probe
    int probeLimitMs = 5000;                // one end-to-end probe
    qint64 holdMs = 600000;                 // without a local network before the tunnel is released
    static constexpr int kHoldMinutes = 10; // as the release line names it
};

class XrayHealthWatchdog
{
public:
    // Runs one probe with the given limit; false with its error.
    using Probe = std::function<bool(int limitMs, QString* error)>;
    // A local network of the family that reaches the server exists.
    using LocalNetwork = std::function<bool()>;

    XrayHealthWatchdog(XrayGuardOwner& owner, Probe probe, LocalNetwork localNetwork,
                       XrayWatchdogTimings timings = {});
    ~XrayHealthWatchdog(); // stops and joins
    XrayHealthWatchdog(const XrayHealthWatchdog&) = delete;
    XrayHealthWatchdog& operator=(const XrayHealthWatchdog&) = delete;

    // Starts the loop on its own thread; nothing when it already runs. False
    // when the stop event cannot be made.
    bool start();
    // Ends a wait at once; joins unless called from the loop itself (its own
    // cleanup), whose thread then ends by itself.
    void stop();

    // The address family whose local network decides the hold: the family the
    // route capture found, or the server endpoint's when nothing was captured
    // (a proxy-only tunnel captures nothing).
    static int localNetworkFamily(int capturedFamily, int endpointFamily);

private:
    void loop();
    bool recordFailure(int failures, const QString& error, qint64* missingSince); // true: release

    XrayGuardOwner& guarded;
    Probe probe;
    LocalNetwork localNetwork;
    XrayWatchdogTimings timings;
    std::shared_ptr<OrvoPlatform::WaitEvent> stopEvent;
    std::thread thread;
};
