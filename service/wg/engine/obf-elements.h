// The element classes of the chain tag language, one per tag.
#pragma once

#include "service/wg/engine/obf-chain.h"

namespace OrvoWg {

// <b HEX>: fixed bytes.
class BytesObf : public ObfChain::Element
{
public:
    explicit BytesObf(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    size_t size(size_t) const override { return bytes.size(); }
    void write(uint8_t* out, const uint8_t*, size_t) const override;
    bool check(uint8_t*, const uint8_t* received, size_t len) const override;

private:
    std::vector<uint8_t> bytes;
};

// <t>: Unix time in seconds, low 32 bits, big-endian.
class TimestampObf : public ObfChain::Element
{
public:
    size_t size(size_t) const override { return 4; }
    void write(uint8_t* out, const uint8_t*, size_t) const override;
};

// <r N>: N random bytes.
class RandObf : public ObfChain::Element
{
public:
    explicit RandObf(size_t n) : n(n) {}
    size_t size(size_t) const override { return n; }
    void write(uint8_t* out, const uint8_t*, size_t) const override;

protected:
    size_t n;
};

// <rc N>: N random ASCII letters.
class RandCharObf : public RandObf
{
public:
    using RandObf::RandObf;
    void write(uint8_t* out, const uint8_t*, size_t) const override;
    bool check(uint8_t*, const uint8_t* received, size_t len) const override;
};

// <rd N>: N random ASCII digits.
class RandDigitObf : public RandObf
{
public:
    using RandObf::RandObf;
    void write(uint8_t* out, const uint8_t*, size_t) const override;
    bool check(uint8_t*, const uint8_t* received, size_t len) const override;
};

// <d>: the payload as it is.
class DataObf : public ObfChain::Element
{
public:
    size_t size(size_t payloadLen) const override { return payloadLen; }
    size_t payloadSize(size_t inputLen) const override { return inputLen; }
    void write(uint8_t* out, const uint8_t* payload, size_t len) const override;
    bool check(uint8_t* payloadOut, const uint8_t* received, size_t len) const override;
};

// <ds>: the payload in base64 without padding.
class DataStringObf : public ObfChain::Element
{
public:
    size_t size(size_t payloadLen) const override { return (4 * payloadLen + 2) / 3; }
    size_t payloadSize(size_t inputLen) const override { return 3 * inputLen / 4; }
    void write(uint8_t* out, const uint8_t* payload, size_t len) const override;
};

// <dz N>: the payload length as an N-byte big-endian number.
class DataSizeObf : public ObfChain::Element
{
public:
    explicit DataSizeObf(size_t n) : n(n) {}
    size_t size(size_t) const override { return n; }
    void write(uint8_t* out, const uint8_t*, size_t len) const override;

private:
    size_t n;
};

} // namespace OrvoWg
