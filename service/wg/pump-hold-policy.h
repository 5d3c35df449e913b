// Whether the packet pump lets work gather before its next wait. Under a
// steady heavy transfer the peer's acknowledgements arrive one small datagram
// at a time, and a wake for each costs more than the datagram; a short pause
// after a pass that found little lets several arrive together. The pause is
// taken only after many busy passes in a row that each followed a short wait
// (a quiet tunnel, or one that just woke, never pauses), never after a pass
// that found a lot (more is likely waiting already), and never beyond a cap.
#pragma once

#include <cstdint>

struct PumpHoldTunables
{
    int holdUs = 60;            // the pause (timer slack adds to it); 0 never pauses
    int maxHoldUs = 200;        // the most it may be, whatever holdUs says
    int steadyPasses = 64;      // busy passes in a row before the first pause
    int64_t shortWaitUs = 1000; // a wait longer than this ends the run of busy passes
    int smallDatagrams = 64;    // a pass with at most this many datagrams...
    int smallPackets = 2;       // ...and this many packets from the device found little
};

// What one pass of the pump saw.
struct PumpPassSample
{
    int64_t waitedUs = 0; // how long the wait before it took
    int datagrams = 0;    // datagrams received from the server
    int packets = 0;      // packets (or super-segments) read from the device
};

struct PumpHoldState
{
    int busyPasses = 0; // passes in a row that carried traffic after a short wait
};

struct PumpHoldStep
{
    PumpHoldState next;
    int holdUs = 0; // the pause before the next wait, 0 for none
};

PumpHoldStep decidePumpHold(const PumpHoldState& state, const PumpPassSample& pass,
                            const PumpHoldTunables& tunables);
