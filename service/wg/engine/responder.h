// What a WireGuard responder with many peers knows before it picks a peer:
// its own keys, mac1 of incoming handshake messages, whose static key an
// initiation carries, and the cookie that answers initiations under load
// (https://www.wireguard.com/protocol/#cookie-mac-under-load). Messages here
// are without any obfuscation prefix. Not thread-safe; one owner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace OrvoWg {

class Responder
{
public:
    using Key = std::array<uint8_t, 32>;

    Responder();
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void configure(const Key& privateKey);
    const Key& publicKey() const { return ourPublic; }

    // mac1 of a handshake message of `len` bytes (mac1 and mac2 at its end).
    bool mac1Valid(const uint8_t* msg, size_t len) const;
    // The initiator's static key from a 148-byte initiation; false when it does not open.
    bool initiatorStatic(const uint8_t* initiation, Key* out) const;
    // mac2 against the cookie of `source` (address and port bytes, any length).
    bool mac2Valid(const uint8_t* msg, size_t len, const uint8_t* source, size_t sourceLen, uint64_t nowMs);
    // The 64-byte cookie reply to a 148-byte initiation from `source`, type field `type`.
    void cookieReply(const uint8_t* initiation, const uint8_t* source, size_t sourceLen, uint32_t type,
                     uint8_t out[64], uint64_t nowMs);

private:
    void cookieFor(uint8_t out[16], const uint8_t* source, size_t sourceLen, uint64_t nowMs);

    Key ourPrivate{}, ourPublic{}, mac1Key{}, cookieKey{};
    Key initialChainingKey{}, initialHash{};
    Key secret{};
    uint64_t secretMs = 0;
    bool secretSet = false;
};

} // namespace OrvoWg
