// Fuzz target: the chain tag parser, and sizing, writing and checking what it builds.
#include "service/wg/engine/obf-chain.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto chain = OrvoWg::ObfChain::parse(text, &error);
    if (!chain) return 0;
    if (chain->size(0) > OrvoWg::ObfChain::kMaxChainBytes) __builtin_trap();
    const size_t payload = size % 97;
    const uint64_t total = chain->size(payload);
    std::vector<uint8_t> out(total + 1, 0xee);
    chain->write(out.data(), data, payload);
    if (out[total] != 0xee) __builtin_trap(); // wrote past its own size
    std::vector<uint8_t> extracted(payload + 8);
    size_t offset = 0;
    for (size_t i = 0; i < chain->elementCount(); ++i) {
        const auto& e = chain->element(i);
        const size_t n = e.size(payload);
        if (e.payloadSize(n) <= extracted.size()) e.check(extracted.data(), out.data() + offset, n);
        offset += n;
    }
    return 0;
}
