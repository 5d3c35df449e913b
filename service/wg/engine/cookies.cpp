// mac1 and mac2 of handshake messages and the cookie reply that arms mac2
// (https://www.wireguard.com/protocol/#cookie-mac-under-load).
#include "service/wg/engine/engine.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <cstring>

namespace OrvoWg {

// mac1 covers everything before it; mac2 everything before it, mac1 included.
void Engine::addMacs(uint8_t* msg, size_t len)
{
    uint8_t* mac1 = msg + len - 32;
    uint8_t* mac2 = msg + len - 16;
    OrvoCrypto::blake2s(mac1, 16, msg, len - 32, mac1KeyToPeer.data(), 32);
    std::memcpy(cookie.lastMac1.data(), mac1, 16);
    cookie.mac1Sent = true;
    if (cookie.held && nowMs() - cookie.receivedMs <= Protocol::kCookieLifetimeMs)
        OrvoCrypto::blake2s(mac2, 16, msg, len - 16, cookie.value.data(), 16);
    else
        std::memset(mac2, 0, 16);
}

bool Engine::mac1Valid(const uint8_t* msg, size_t len) const
{
    uint8_t expected[16];
    OrvoCrypto::blake2s(expected, 16, msg, len - 32, mac1KeyFromPeer.data(), 32);
    uint8_t diff = 0;
    for (int i = 0; i < 16; ++i)
        diff |= expected[i] ^ msg[len - 32 + i];
    return diff == 0;
}

// Layout: type 4, receiver 4, nonce 24, encrypted cookie 32. The next
// initiation (from the retry timer) carries the mac2.
bool Engine::consumeCookieReply(const uint8_t* msg, size_t len)
{
    if (len != Protocol::kCookieReplySize || !cookie.mac1Sent) return false;
    uint8_t value[16];
    if (!OrvoCrypto::xchacha20Poly1305Open(value, msg + 32, 32, cookie.lastMac1.data(), 16, cookieKey.data(),
                                           msg + 8))
        return false;
    std::memcpy(cookie.value.data(), value, 16);
    cookie.held = true;
    cookie.receivedMs = nowMs();
    return true;
}

} // namespace OrvoWg
