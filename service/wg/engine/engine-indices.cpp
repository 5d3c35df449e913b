// The engine's own receiver indices, by which a server with many peers finds
// the engine a datagram belongs to.
#include "service/wg/engine/engine.h"

namespace OrvoWg {

bool Engine::ownsIndex(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (index == 0) return false;
    if (hs.state != 0 && hs.localIndex == index) return true;
    for (const Keypair* k : {&current, &previous, &next})
        if (k->valid && k->localIndex == index) return true;
    return false;
}

} // namespace OrvoWg
