#include "service/wg/engine/keypair.h"

#include "service/wg/engine/orvo-crypto.h"

namespace OrvoWg {

bool ReplayWindow::test(uint64_t counter) const
{
    return (bits[(counter / 64) % bits.size()] >> (counter % 64)) & 1;
}

void ReplayWindow::set(uint64_t counter, bool on)
{
    uint64_t& word = bits[(counter / 64) % bits.size()];
    const uint64_t bit = uint64_t(1) << (counter % 64);
    word = on ? (word | bit) : (word & ~bit);
}

// Only messages whose tag verified come here, so a forged counter never moves the window.
bool ReplayWindow::accept(uint64_t counter)
{
    if (!received) {
        received = true;
        highest = counter;
        set(counter, true);
        return true;
    }
    if (counter > highest) {
        if (counter - highest < kSize) {
            for (uint64_t c = highest + 1; c < counter; ++c)
                set(c, false);
        } else {
            bits.fill(0);
        }
        highest = counter;
        set(counter, true);
        return true;
    }
    if (highest - counter > kSize - 1 || test(counter)) return false;
    set(counter, true);
    return true;
}

void ReplayWindow::clear()
{
    *this = ReplayWindow();
}

void Keypair::clear()
{
    OrvoCrypto::wipe(sendKey.data(), sendKey.size());
    OrvoCrypto::wipe(receiveKey.data(), receiveKey.size());
    *this = Keypair();
}

} // namespace OrvoWg
