// Retry, keepalive, re-key and expiry, all run from the owner's tick.
#include "service/wg/engine/engine.h"
#include "service/wg/engine/protocol-constants.h"

namespace OrvoWg {

// While hs.state is 1 a tick deals only with the pending initiation and returns; the keypair
// checks run in the other states.
void Engine::runTimers()
{
    const uint64_t now = nowMs();
    if (hs.state == 1) {
        if (now - hs.lastInitiationSentMs < Protocol::kRekeyTimeoutMs) return;
        if (hs.initiationsSent < Protocol::kMaxInitiationsPerAttempt) {
            sendInitiation();
            return;
        }
        resetHandshake();
        clearKeypairs();
        if (delegate) delegate->handshakeFailed("handshake attempts exhausted");
        return;
    }
    if (!current.valid) return;
    // A creation time ahead of now counts as age 0; the unsigned subtraction would otherwise wrap
    // and expire a fresh keypair at once.
    const uint64_t age = now >= current.createdMs ? now - current.createdMs : 0;
    if (age >= Protocol::kRejectAfterTimeMs) {
        clearKeypairs();
        resetHandshake();
        sendInitiation();
        return;
    }
    if (persistentKeepalive != 0 &&
        (!transportSent || now - lastTransportSentMs >= uint64_t(persistentKeepalive) * 1000u))
        sendTransport(nullptr, 0);
    // Only the side that initiated renews by age or counter, so both ends do not start a handshake
    // together.
    if (current.initiator && hs.state == 0 &&
        (age >= Protocol::kRekeyAfterTimeMs || current.sendCounter >= Protocol::kRekeyAfterMessages))
        sendInitiation();
}

} // namespace OrvoWg
