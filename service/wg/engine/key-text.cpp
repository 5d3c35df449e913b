// WireGuard's key text (base64 of 32 bytes) and the hex used by the debug trace.
#include "service/wg/engine/engine.h"

#include <cstring>

namespace OrvoWg {

namespace {

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

bool decodeKeyBase64(const char* text, uint8_t out[32])
{
    if (!text || std::strlen(text) != 44 || text[43] != '=') return false;
    int values[43];
    for (int i = 0; i < 43; ++i)
        if ((values[i] = base64Value(text[i])) < 0) return false;
    uint32_t acc = 0;
    int bits = 0, n = 0;
    for (int i = 0; i < 43; ++i) {
        acc = (acc << 6) | uint32_t(values[i]);
        bits += 6;
        if (bits >= 8 && n < 32) {
            bits -= 8;
            out[n++] = uint8_t(acc >> bits);
        }
    }
    // 43 characters carry 258 bits; the two spare ones must be zero.
    return (values[42] & 3) == 0;
}

void hexEncode(char* out, const uint8_t* data, size_t len)
{
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < len; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    out[2 * len] = 0;
}

} // namespace OrvoWg
