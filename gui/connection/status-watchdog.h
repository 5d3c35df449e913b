// The 5 s status watchdog: while the pipe is up every tick asks for a status
// and counts it as missed until an answer comes; a connected interface whose
// service stays silent past three ticks, or whose pipe is gone, is forced
// down. Never before the first status answer: a tunnel the interface never
// heard of is not forced anywhere.
#pragma once

class StatusWatchdog
{
public:
    enum class Verdict
    {
        Keep,
        ServiceSilent, // "status watchdog: no live status, forcing down"
        PipeLost,      // "status watchdog: pipe down while connected"
    };

    // Missed ticks after which a connected interface is forced down.
    static constexpr int kMissedLimit = 3;
    static constexpr int kTickMs = 5000;

    void statusReceived();
    // One tick; with the pipe connected the caller also requests a status.
    Verdict tick(bool pipeConnected, bool tunnelConnected);

    int missed() const { return missedStatus; }
    bool heardStatus() const { return everHeard; }

private:
    int missedStatus = 0;
    bool everHeard = false;
};
