#include "service/backends/xray-health-watchdog.h"

#include "platform/system-clock.h"
#include "platform/wait-event.h"

using OrvoPlatform::WaitEvent;

namespace {

constexpr int kFailuresBeforeRelease = 3;

qint64 nowMs()
{
    return qint64(OrvoPlatform::SystemClock::bootTimeMs());
}

} // namespace

XrayHealthWatchdog::XrayHealthWatchdog(XrayGuardOwner& owner, Probe p, LocalNetwork local,
                                       XrayWatchdogTimings t)
    : guarded(owner), probe(std::move(p)), localNetwork(std::move(local)), timings(t)
{
}

XrayHealthWatchdog::~XrayHealthWatchdog()
{
    stop();
}

int XrayHealthWatchdog::localNetworkFamily(int capturedFamily, int endpointFamily)
{
    return capturedFamily != 0 ? capturedFamily : endpointFamily;
}

bool XrayHealthWatchdog::start()
{
    if (stopEvent) return true;
    std::unique_ptr<WaitEvent> event = WaitEvent::create(WaitEvent::Reset::Manual);
    if (!event) return false;
    stopEvent = std::move(event);
    thread = std::thread([this] { loop(); });
    return true;
}

void XrayHealthWatchdog::stop()
{
    if (stopEvent) stopEvent->set();
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

// Steps 4 to 6 of a failed probe; true when the tunnel is to be released now.
bool XrayHealthWatchdog::recordFailure(int failures, const QString& error, qint64* missingSince)
{
    if (failures <= kFailuresBeforeRelease && *missingSince == 0)
        guarded.guardLog(QStringLiteral("health probe failed (%1/3): %2").arg(failures).arg(error));
    if (failures < kFailuresBeforeRelease) return false;
    if (localNetwork()) {
        *missingSince = 0;
        return true;
    }
    if (*missingSince == 0) {
        *missingSince = qMax<qint64>(1, nowMs());
        guarded.guardLog(
            QStringLiteral("local network down — the watchdog holds the tunnel until it returns"));
        return false;
    }
    if (nowMs() - *missingSince < timings.holdMs) return false;
    guarded.guardLog(QStringLiteral("no local network for %1 minutes — releasing the tunnel")
                         .arg(XrayWatchdogTimings::kHoldMinutes));
    return true;
}

void XrayHealthWatchdog::loop()
{
    const std::shared_ptr<WaitEvent> stopped = stopEvent; // held until the loop ends
    int failures = 0;
    qint64 missingSince = 0; // 0: the local network was not found missing
    while (guarded.guardActive()) {
        const int pause = failures == 0 ? timings.idleMs : timings.retryMs;
        if (WaitEvent::waitAny({stopped.get()}, pause) != WaitEvent::kTimeout || !guarded.guardActive())
            return;
        QString error;
        if (probe(timings.probeLimitMs, &error)) {
            failures = 0;
            if (missingSince != 0)
                guarded.guardLog(QStringLiteral("local network back — the watchdog resumes"));
            missingSince = 0;
            continue;
        }
        if (!recordFailure(++failures, error, &missingSince)) continue;
        if (!guarded.claimTeardown()) continue; // another path tears down; the loop then ends
        guarded.guardLog(
            QStringLiteral("tunnel plane dead (3 failed probes) — emergency cleanup (anti-blackhole)"));
        guarded.healthCleanup();
        return;
    }
}
