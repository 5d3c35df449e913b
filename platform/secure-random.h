// The system's random generator (the stand-in for the system-preferred CNG
// generator): getrandom(2) on the kernel's pool, never seeded or buffered here.
#pragma once

#include <cstddef>

namespace OrvoPlatform {

class SecureRandom
{
public:
    // Fills `len` bytes at `buf` from getrandom(2), retrying short reads and EINTR.
    // Returns false when the kernel refuses (errno is left set); `len` 0 succeeds at once.
    static bool fill(void* buf, size_t len);
};

} // namespace OrvoPlatform
