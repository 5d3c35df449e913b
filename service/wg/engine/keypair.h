// One set of transport keys with its send counter and the receive replay
// window (a 2048-counter sliding bitmap).
#pragma once

#include <array>
#include <cstdint>

namespace OrvoWg {

class ReplayWindow
{
public:
    static constexpr uint64_t kSize = 2048;

    // Accepts a counter not seen before and not older than the window; marks it.
    bool accept(uint64_t counter);
    void clear();

private:
    bool test(uint64_t counter) const;
    void set(uint64_t counter, bool on);

    std::array<uint64_t, kSize / 64> bits{};
    uint64_t highest = 0;
    bool received = false;
};

struct Keypair
{
    bool valid = false;
    bool initiator = false;
    uint32_t localIndex = 0;
    uint32_t remoteIndex = 0;
    std::array<uint8_t, 32> sendKey{};
    std::array<uint8_t, 32> receiveKey{};
    uint64_t sendCounter = 0;
    ReplayWindow window;
    uint64_t createdMs = 0;

    // Empties the slot and wipes its keys.
    void clear();
};

} // namespace OrvoWg
