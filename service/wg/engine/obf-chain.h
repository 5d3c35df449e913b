// One decoy datagram described in the chain tag language, e.g.
// "<b 0xf00d><t><r 8>": fixed bytes, a timestamp, random filler. The engine
// writes each configured chain before every handshake initiation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvoWg {

class ObfChain
{
public:
    // A piece of the datagram; every tag builds one.
    class Element
    {
    public:
        virtual ~Element() = default;
        // Bytes written for a payload of `payloadLen` bytes.
        virtual size_t size(size_t payloadLen) const = 0;
        // Payload bytes carried by `inputLen` received bytes; 0 unless the element carries the payload.
        virtual size_t payloadSize(size_t inputLen) const;
        // Writes exactly size(len) bytes at `out`.
        virtual void write(uint8_t* out, const uint8_t* payload, size_t len) const = 0;
        // Validates this element's bytes of a received chain packet, extracting a carried payload.
        virtual bool check(uint8_t* payloadOut, const uint8_t* received, size_t len) const;
    };

    // Longest datagram a chain may describe.
    static constexpr uint64_t kMaxChainBytes = 65535;

    // The chain, or none: with the last error text when a tag was rejected,
    // with no error when the text holds no tag at all.
    static std::unique_ptr<ObfChain> parse(const std::string& text, std::string* error);
    // The b tag's argument: hex digit pairs, optionally after "0x".
    static std::unique_ptr<Element> parseHex(const std::string& argument, std::string* error);

    // Sum of the elements' sizes (64 bits, so no sum can wrap).
    uint64_t size(size_t payloadLen) const;
    // Writes size(payloadLen) bytes at `out`, element after element.
    void write(uint8_t* out, const uint8_t* payload, size_t payloadLen) const;

    const std::string& text() const { return source; }
    size_t elementCount() const { return elements.size(); }
    const Element& element(size_t i) const { return *elements[i]; }

private:
    std::vector<std::unique_ptr<Element>> elements;
    std::string source;
};

} // namespace OrvoWg
