// The engine's only randomness: every call goes to the system generator.
#include "platform/secure-random.h"
#include "service/wg/engine/orvo-crypto.h"

#include <cstdio>
#include <cstdlib>

namespace OrvoCrypto {

void randomBytes(void* buf, size_t len)
{
    if (len == 0) return;
    if (OrvoPlatform::SecureRandom::fill(buf, len)) return;
    // Never hand out unfilled bytes: end the process at once.
    std::fputs("OrvoCrypto: BCryptGenRandom failed\n", stderr);
    std::_Exit(-1);
}

} // namespace OrvoCrypto
