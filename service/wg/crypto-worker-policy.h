// When the packet pump lends its batches to the crypto worker threads, as a
// pure decision over short windows of the pump's life. Workers cost CPU and
// latency for every batch they touch (threads woken, caches shared, a
// preempted thread holding the run up), so they are tried only while the
// pump itself is the bottleneck at a steady rate (busy nearly the whole
// window, several windows in a row, the rate no longer climbing), kept only
// when the tunnel then carries clearly more, checked again now and then with
// them off, and let go as soon as the pump has time to spare. A trial that
// did not pay waits longer before the next one, so a tunnel bounded
// elsewhere (a slow server, the link) settles on the pump alone. When the
// traffic turns (an upload becomes a download) the last verdict no longer
// holds and is made again.
#pragma once

#include <cstdint>

struct CryptoWorkerTunables
{
    int windowMs = 100;         // one sample: the pump's busy share and the bytes carried
    double engageBusy = 0.85;   // busy at least this share of a window...
    int engageWindows = 4;      // ...this many windows in a row: try the workers
    double releaseBusy = 0.5;   // busy below this share (waits for the workers count)...
    int releaseWindows = 3;     // ...this many windows in a row: the pump alone again
    int trialWindows = 4;       // windows a trial measures (the first after a switch is skipped)
    double gainNeeded = 1.15;   // the workers stay when they carry this much more (their CPU and latency)
    int backoffWindows = 10;    // windows before the next trial after one that did not pay
    int maxBackoffWindows = 50; // the wait doubles up to this
    int recheckWindows = 50;    // while they run, a trial without them this often
    double shareShift = 0.3;    // the traffic turned (upload to download): judge afresh
    double steadyRise = 1.05;   // a trial starts once the rate rises less than this (not while TCP ramps up)
};

// What one window of the pump saw.
struct CryptoWorkerSample
{
    double busy = 0;           // share of the window the pump spent working, 0..1
    double bytesPerSecond = 0; // bytes the pump carried, both ways
    double sendShare = 0;      // of those, the share from the device to the server, 0..1
};

// What the pump keeps between windows; the pump's alone.
struct CryptoWorkerState
{
    enum class Mode
    {
        Alone,   // the pump seals and opens everything itself
        Trial,   // workers on, measured against `baseline` (the pump alone)
        Engaged, // workers on, paying
        Recheck, // workers off, measured against `baseline` (with workers)
    };
    Mode mode = Mode::Alone;
    int streak = 0;      // windows in a row that meet the mode's condition
    int windows = 0;     // windows in this mode
    double baseline = 0; // bytes per second the measured mode must beat or lose to
    double sum = 0;      // bytes per second summed over the windows counted so far
    int counted = 0;     // windows summed in `sum`
    int backoff = 0;     // windows left before another trial
    int nextBackoff = 0; // the wait after the next trial that does not pay; 0: backoffWindows
    double share = -1;   // sendShare the mode's judgement holds for; -1: none
    static constexpr int kRecent = 8;
    double recent[kRecent] =
        {}; // the latest busy windows' rates alone, oldest first (engageWindows of them at most)

    bool workers() const { return mode == Mode::Trial || mode == Mode::Engaged; }
};

CryptoWorkerState decideCryptoWorkers(const CryptoWorkerState& state, const CryptoWorkerSample& sample,
                                      const CryptoWorkerTunables& tunables);
