// What the Xray backend's two guards need of their owner. Both run on threads
// of their own; only the guard whose claim found the tunnel active goes on to
// its cleanup, so a teardown runs once however many paths race for it.
#pragma once

#include <QString>

class XrayGuardOwner
{
public:
    virtual ~XrayGuardOwner() = default;

    // The tunnel is up (the active flag).
    virtual bool guardActive() const = 0;
    // Clears the active flag; true when this call found it set.
    virtual bool claimTeardown() = 0;
    virtual void guardLog(const QString& line) = 0;
    // After a successful claim: the health watchdog's cleanup (everything, both
    // programs included) with backendFailure(701) and disconnected() emitted.
    virtual void healthCleanup() = 0;
    // After a successful claim: the cleanup for a tun2socks that died (network
    // state, the adapter; the host stays for deactivate), then the same signals.
    virtual void tun2socksCleanup() = 0;
};
