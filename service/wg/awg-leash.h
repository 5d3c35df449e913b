// The handshake leash of the WireGuard backend's packet pump, as a pure
// decision over one pass. Without a session the flow gets a new source port
// on a schedule and the tunnel is rolled back when the leash runs out, unless
// a session existed and the local network is gone: then the tunnel is held
// until the network returns, for at most noNetworkLimitMs.
#pragma once

#include "service/wg/awg-timings.h"

// What the pump keeps between passes; the pump's alone.
struct AwgLeashState
{
    qint64 leashStart = 0;   // start of the current leash, monotonic ms
    qint64 netDownSince = 0; // holding for a missing local network since; 0: not holding
    qint32 flowRebinds = 0;  // flow rebinds since the leash began
    bool sawSession = false; // the previous pass had a session
};

// What one pass saw.
struct AwgLeashInput
{
    qint64 now = 0;
    bool session = false;      // the engine has a session
    bool hadSession = false;   // a handshake completed since activation
    bool localNetwork = false; // a usable default route; only read without a session
    bool fast = false;         // the profile asks for the fast schedule
};

// What the pass must do, in this order, and the state for the next pass.
struct AwgLeashStep
{
    enum class End
    {
        Keep,                // the tunnel stays
        HoldStarted,         // the leash ran out with the network gone: hold
        RollBackNoHandshake, // the leash ran out
        RollBackNoNetwork,   // held longer than noNetworkLimitMs
    };

    AwgLeashState next;
    bool restartLapsed = false;  // a session lapsed: start a handshake on a fresh leash
    bool sessionResumed = false; // a session while holding: the hold is over
    bool networkBack = false;    // the network returned while holding: resume on a fresh leash
    qint64 heldForMs = 0;        // how long it was held, with networkBack
    bool rebind = false;         // rebind the flow and start a handshake
    End end = End::Keep;
    int leashSeconds = 0; // the leash in force, without a session
};

AwgLeashStep decideLeash(const AwgLeashState& state, const AwgLeashInput& in, const AwgTimings& timings);
