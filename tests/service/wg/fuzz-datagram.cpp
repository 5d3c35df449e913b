// Fuzz target: datagram classification and every receive path behind it.
// The input either is a datagram as it stands or, to reach past the length
// and type checks, is XORed onto a real initiation, response, cookie-sized
// or transport datagram. Two engine pairs: plain, and heavily obfuscated.
// Every other input also goes in as the middle of a batch, between two
// copies of a real transport datagram, so the batched receive sees it too.
#include "service/wg/engine/engine.h"
#include "service/wg/engine/orvo-crypto.h"

#include <cstring>
#include <vector>

namespace {

struct Capture : OrvoWg::Engine::Delegate
{
    std::vector<std::vector<uint8_t>> sent;
    void sendDatagram(const uint8_t* d, size_t n) override { sent.emplace_back(d, d + n); }
    void deliverPacket(const uint8_t*, size_t) override {}
    void handshakeComplete(bool) override {}
    void handshakeFailed(const char*) override {}
};

struct Pair
{
    Capture ca, cb;
    OrvoWg::Engine a{&ca}, b{&cb};
    uint64_t now = 1000;
    std::vector<std::vector<uint8_t>> bases; // real datagrams: to b, to a, to b, to a

    explicit Pair(const OrvoWg::ObfParams& obf)
    {
        OrvoWg::Key ka, kb, pa, pb;
        OrvoCrypto::randomBytes(ka.data(), 32);
        OrvoCrypto::randomBytes(kb.data(), 32);
        OrvoCrypto::x25519PublicKey(pa.data(), ka.data());
        OrvoCrypto::x25519PublicKey(pb.data(), kb.data());
        a.clock = b.clock = [this] { return now; };
        a.configure({ka, pb, {}, 0, obf});
        b.configure({kb, pa, {}, 0, obf});
        a.startHandshake();
        bases.push_back(ca.sent.back());
        b.receiveDatagram(ca.sent.back().data(), ca.sent.back().size());
        bases.push_back(cb.sent.back());
        a.receiveDatagram(cb.sent.back().data(), cb.sent.back().size());
        const uint8_t packet[60] = {0x45};
        a.sendPacket(packet, sizeof packet);
        bases.push_back(ca.sent.back());
        b.receiveDatagram(ca.sent.back().data(), ca.sent.back().size());
        b.sendPacket(packet, sizeof packet);
        bases.push_back(cb.sent.back());
        ca.sent.clear();
        cb.sent.clear();
    }
};

OrvoWg::ObfParams obfuscated()
{
    OrvoWg::ObfParams o;
    o.S1 = 12, o.S2 = 20, o.S3 = 13, o.S4 = 16;
    o.H1 = {10, 20}, o.H2 = {21, 30}, o.H3 = {31, 31}, o.H4 = {32, 4000000000u};
    o.headerProtectionKey.fill(0x42);
    o.randomTrailers = true;
    o.contentPadding = {1, 50};
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Pair plain{OrvoWg::ObfParams()};
    static Pair masked{obfuscated()};
    if (size < 1) return 0;
    Pair& p = (data[0] & 1) ? masked : plain;
    const int base = (data[0] >> 1) & 3;
    OrvoWg::Engine& to = (base % 2 == 0) ? p.b : p.a;
    std::vector<uint8_t> d(data + 1, data + size);
    if (data[0] & 0x10) {
        std::vector<uint8_t> real = p.bases[base];
        if (d.size() > real.size()) real.resize(d.size());
        for (size_t i = 0; i < d.size(); ++i)
            real[i] ^= d[i];
        d = real;
    }
    p.now += data[0] >> 5;
    if (data[0] & 0x80) {
        const std::vector<uint8_t>& real = p.bases[2 + base % 2];
        const OrvoWg::Engine::Datagram batch[3] = {
            {real.data(), real.size()}, {d.data(), d.size()}, {real.data(), real.size()}};
        to.receiveDatagrams(batch, 3);
    } else {
        to.receiveDatagram(d.data(), d.size());
    }
    to.tick();
    p.ca.sent.clear();
    p.cb.sent.clear();
    return 0;
}
