#include "service/wg/engine/obf-elements.h"

#include "platform/system-clock.h"
#include "service/wg/engine/orvo-crypto.h"

#include <cstring>

namespace OrvoWg {

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

size_t ObfChain::Element::payloadSize(size_t) const
{
    return 0;
}
bool ObfChain::Element::check(uint8_t*, const uint8_t*, size_t) const
{
    return true;
}

void BytesObf::write(uint8_t* out, const uint8_t*, size_t) const
{
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
}

bool BytesObf::check(uint8_t*, const uint8_t* received, size_t len) const
{
    return len == bytes.size() && (len == 0 || std::memcmp(received, bytes.data(), len) == 0);
}

void TimestampObf::write(uint8_t* out, const uint8_t*, size_t) const
{
    const auto secs = static_cast<uint32_t>(OrvoPlatform::SystemClock::wallTime100ns() / 10000000u);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(secs >> (24 - 8 * i));
}

void RandObf::write(uint8_t* out, const uint8_t*, size_t) const
{
    OrvoCrypto::randomBytes(out, n);
}

void RandCharObf::write(uint8_t* out, const uint8_t*, size_t) const
{
    OrvoCrypto::randomBytes(out, n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(kLetters[out[i] % 52]);
}

bool RandCharObf::check(uint8_t*, const uint8_t* received, size_t len) const
{
    for (size_t i = 0; i < len; ++i)
        if (!isLetter(received[i])) return false;
    return true;
}

void RandDigitObf::write(uint8_t* out, const uint8_t*, size_t) const
{
    OrvoCrypto::randomBytes(out, n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>('0' + out[i] % 10);
}

bool RandDigitObf::check(uint8_t*, const uint8_t* received, size_t len) const
{
    for (size_t i = 0; i < len; ++i)
        if (received[i] < '0' || received[i] > '9') return false;
    return true;
}

void DataObf::write(uint8_t* out, const uint8_t* payload, size_t len) const
{
    if (len > 0) std::memcpy(out, payload, len);
}

bool DataObf::check(uint8_t* payloadOut, const uint8_t* received, size_t len) const
{
    if (payloadOut && len > 0) std::memcpy(payloadOut, received, len);
    return true;
}

void DataStringObf::write(uint8_t* out, const uint8_t* p, size_t len) const
{
    size_t i = 0;
    for (; i + 3 <= len; i += 3, out += 4) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<uint8_t>(kBase64[(v >> (18 - 6 * k)) & 63]);
    }
    const size_t rest = len - i;
    if (rest == 0) return;
    const uint32_t v = (uint32_t(p[i]) << 16) | (rest == 2 ? uint32_t(p[i + 1]) << 8 : 0);
    for (size_t k = 0; k <= rest; ++k)
        out[k] = static_cast<uint8_t>(kBase64[(v >> (18 - 6 * k)) & 63]);
}

void DataSizeObf::write(uint8_t* out, const uint8_t*, size_t len) const
{
    const uint64_t v = len;
    for (size_t i = 0; i < n; ++i) {
        const size_t shift = 8 * (n - 1 - i);
        out[i] = shift < 64 ? static_cast<uint8_t>(v >> shift) : 0;
    }
}

} // namespace OrvoWg
