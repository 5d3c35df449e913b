#include "platform/secure-random.h"

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

namespace OrvoPlatform {

// getrandom(2): blocks only until the pool is first initialised.
bool SecureRandom::fill(void* buf, size_t len)
{
    auto* p = static_cast<uint8_t*>(buf);
    while (len > 0) {
        const ssize_t n = ::getrandom(p, len, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace OrvoPlatform
