// The in-process WireGuard engine for one peer, with OWG-style obfuscation.
// It owns no socket, adapter, thread or timer: the owner hands it datagrams,
// packets and a periodic tick, and it answers through its Delegate. All
// public calls take one mutex; delegate callbacks (except deliverPacket) run
// with it held and must not call back into the engine. The owner may lend it
// worker threads: a batch then seals or opens on several cores, outside the
// mutex, with copies of the keys taken under it; counters are taken and
// replay windows checked under the mutex, in the batch's order.
#pragma once

#include "service/wg/engine/keypair.h"
#include "service/wg/engine/obf-chain.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OrvoWg {

class CryptoWorkers;
using Key = std::array<uint8_t, 32>;

// An inclusive range of 32-bit values, lo <= hi.
struct Range
{
    uint32_t lo = 0;
    uint32_t hi = 0;
};

struct ObfParams
{
    Range H1{1, 1}, H2{2, 2}, H3{3, 3}, H4{4, 4}; // type values: initiation, response, cookie, transport
    int32_t Jc = 0;                               // junk datagrams before each initiation
    int32_t Jmin = 0, Jmax = 0;                   // junk length bounds
    int32_t S1 = 0, S2 = 0, S3 = 0, S4 = 0;       // random prefix lengths, per kind as H
    std::string I1, I2, I3, I4, I5;               // obfuscation chain texts
    Key headerProtectionKey{};                    // all zero: off
    bool randomTrailers = false;                  // handshake trailers and transport padding
    Range contentPadding{0, 0};                   // transport padding range; (0,0): off
};

struct EngineConfig
{
    Key privateKey{};
    Key peerPublicKey{};
    Key presharedKey{};               // all zero when the profile has none
    uint32_t persistentKeepalive = 0; // seconds; 0 is off
    ObfParams obf;
};

struct EngineStats
{
    uint64_t txPackets = 0;
    uint64_t rxPackets = 0;
    uint64_t txBytes = 0; // inner packet bytes sent, padding excluded
    uint64_t rxBytes = 0; // decrypted bytes received, padding included
    uint64_t sessionStartMs = 0;
    uint64_t lastHandshakeMs = 0;
    uint64_t handshakes = 0; // sessions this side initiated and completed
};

class Engine
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void sendDatagram(const uint8_t* data, size_t len) = 0;
        // Several in order; the callee may swap the buffers for others of its own, of any size.
        virtual void sendDatagrams(std::vector<uint8_t>* const* datagrams, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
                sendDatagram(datagrams[i]->data(), datagrams[i]->size());
        }
        virtual void deliverPacket(const uint8_t* data, size_t len) = 0;
        virtual void handshakeComplete(bool initiator) = 0;
        virtual void handshakeFailed(const char* reason) = 0;
    };

    // One transport datagram being built: all but the seal done.
    struct SealJob
    {
        std::vector<uint8_t> datagram;
        size_t size = 0;  // of the datagram
        size_t at = 0;    // where the plaintext starts
        size_t plain = 0; // plaintext bytes, padding included
        uint64_t counter = 0;
        Key key{}; // a copy, wiped once sealed
    };
    // Packets gathered to be sent together; reused, used by one thread at a time.
    class SendBatch
    {
    public:
        size_t size() const { return used; }

    private:
        friend class Engine;
        std::vector<SealJob> jobs;
        std::vector<std::vector<uint8_t>*> datagrams; // the jobs' buffers, handed over together
        size_t used = 0;
    };
    struct Datagram
    {
        const uint8_t* data = nullptr;
        size_t len = 0;
    };

    explicit Engine(Delegate* delegate);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Applies a configuration from a clean state; a rejection reaches handshakeFailed.
    void configure(const EngineConfig& config);
    void startHandshake();
    void receiveDatagram(const uint8_t* data, size_t len);
    void sendPacket(const uint8_t* data, size_t len);
    // Lends `workers` (nullptr: none) for batches of at least two packets
    // that carry at least `threshold` bytes: handing a batch of small packets
    // (acknowledgements) to other threads costs more than sealing them here.
    // Call before the batches start.
    void lendWorkers(CryptoWorkers* workers, size_t threshold);
    // Whether lent workers take batches (they do until told otherwise); the
    // owner switches between batches, from the thread that hands them in.
    void engageWorkers(bool on) { workersEngaged = on; }
    // As receiveDatagram for each in turn, delivered in their order; the
    // transport messages among them opened together.
    void receiveDatagrams(const Datagram* list, size_t count);
    // As sendPacket, but held in `batch` until sendQueued seals them all and
    // sends them in counter order.
    void queuePacket(SendBatch& batch, const uint8_t* data, size_t len);
    void sendQueued(SendBatch& batch);
    void tick();
    bool isHandshaking() const;
    bool hasSession() const;
    EngineStats stats() const;
    // Whether `index` is this engine's own index: a session's or the handshake's in flight.
    bool ownsIndex(uint32_t index) const;

    // One log line per call, called with the engine mutex held; empty is silent.
    std::function<void(const char*)> logCallback;
    // Milliseconds; when set, the only time source (timers and the handshake
    // timestamp as Unix milliseconds). Empty: CLOCK_BOOTTIME and the wall clock.
    std::function<uint64_t()> clock;

private:
    // Everything below runs with `mutex` held: the public calls take it once
    // and the protocol pieces never take it again.
    enum class Kind
    {
        Initiation,
        Response,
        CookieReply,
        Transport
    };

    // engine.cpp
    uint64_t nowMs() const;
    uint64_t wallTime100ns() const;
    void log(const std::string& line) const;
    bool rejectConfig(const char* reason);
    bool checkParams(const ObfParams& p);
    void parseChains();
    void resetHandshake();
    void resetAll();

    // handshake.cpp
    void sendInitiation();
    bool consumeInitiation(const uint8_t* msg, size_t len);
    bool consumeResponse(const uint8_t* msg, size_t len);
    void sendResponse();
    // cookies.cpp
    bool consumeCookieReply(const uint8_t* msg, size_t len);
    void addMacs(uint8_t* msg, size_t len);
    bool mac1Valid(const uint8_t* msg, size_t len) const;

    // transport.cpp
    void beginSession(bool initiator);
    bool prepareTransport(const uint8_t* data, size_t len, SealJob& job);
    static void seal(SealJob& job); // no mutex needed
    void sendTransport(const uint8_t* data, size_t len);
    // A decrypted packet: `bytes` keeps its largest size between packets, `size` is this one's.
    struct Plaintext
    {
        std::vector<uint8_t> bytes;
        size_t size = 0;
    };
    // One received transport message to open: its keypair's index and a copy of the key.
    struct OpenJob
    {
        const uint8_t* msg = nullptr;
        size_t len = 0;
        uint32_t index = 0;
        uint64_t counter = 0;
        Key key{};
        bool opened = false;
    };
    bool prepareOpen(const uint8_t* header, const uint8_t* msg, size_t len, OpenJob& job);
    static void open(OpenJob& job, uint8_t* out); // no mutex needed; len - 32 bytes written
    bool commitOpen(const OpenJob& job);
    // `header` is the message's first 16 bytes with any header protection removed.
    bool receiveTransport(const uint8_t* header, const uint8_t* msg, size_t len, Plaintext& out);
    void clearKeypairs();

    // timers.cpp
    void runTimers();

    // obfuscation.cpp
    void protectHeader(uint8_t* message, size_t length, const uint8_t* datagramStart) const;
    uint32_t randomInRange(Range range) const;
    size_t trailerLength(size_t lengthSoFar) const;
    size_t paddingLength(size_t packetLength) const;
    void sendJunkPackets();
    void sendHandshakeMessage(const uint8_t* msg, size_t size, int32_t prefix);
    struct Candidate
    {
        Kind kind;
        int32_t s;
        Range range;
        size_t size;
    };
    uint32_t typeMask(const uint8_t* data) const;
    void candidates(Candidate out[4]) const;
    bool fits(const Candidate& k, const uint8_t* data, size_t len, uint32_t mask) const;
    bool dispatch(Kind kind, const uint8_t* data, size_t len, size_t offset, Plaintext& out);
    void classify(const uint8_t* data, size_t len, Plaintext& out);
    bool transportOnly(const uint8_t* data, size_t len, uint8_t header[16], size_t* offset) const;

    // engine.cpp
    struct OpenSlot
    {
        OpenJob job;
        std::vector<uint8_t> plain;
        bool deliver = false;
    };
    void finishOpens(std::unique_lock<std::mutex>& lock, std::vector<OpenSlot>& slots, size_t used);
    // The lent workers when they take a batch of `count`, else null.
    CryptoWorkers* parallel(size_t count, size_t bytes) const;

    Delegate* delegate;
    mutable std::mutex mutex;
    SealJob sendJob; // mutex; the datagram being built, reused
    std::atomic<CryptoWorkers*> workers{nullptr};
    std::atomic<size_t> workerThreshold{0};
    std::atomic<bool> workersEngaged{true};

    bool configured = false;
    Key privateKey{}, publicKey{}, peerPublicKey{}, presharedKey{}, staticShared{};
    Key mac1KeyToPeer{}, mac1KeyFromPeer{}, cookieKey{};
    Key initialChainingKey{}, initialHash{};
    uint32_t persistentKeepalive = 0;
    ObfParams obf;
    bool headerProtection = false;
    std::unique_ptr<ObfChain> chains[5];

    struct Handshake
    {
        int state =
            0; // 0 none, 1 initiation sent, 2 peer initiation accepted, 3 response sent, 4 response accepted
        Key hash{}, chainingKey{}, ephemeralPrivate{}, ephemeralPublic{}, peerEphemeral{};
        uint32_t localIndex = 0, peerIndex = 0;
        uint64_t lastInitiationSentMs = 0;
        int initiationsSent = 0;
    } hs;
    std::array<uint8_t, 12> lastTimestamp{};
    bool initiationAccepted = false; // explicit, so an injected clock may start at 0
    uint64_t lastInitiationAcceptedMs = 0;

    struct Cookie
    {
        std::array<uint8_t, 16> lastMac1{};
        bool mac1Sent = false;
        std::array<uint8_t, 16> value{};
        bool held = false;
        uint64_t receivedMs = 0;
    } cookie;

    Keypair current, previous, next;
    bool transportSent = false; // explicit "nothing sent yet" for the first keepalive
    uint64_t lastTransportSentMs = 0;
    EngineStats counters;
};

// A WireGuard key text: 43 base64 characters and "=". Out is left untouched
// unless the length and alphabet are right.
bool decodeKeyBase64(const char* text, uint8_t out[32]);
// Lower-case hex of len bytes and a terminating zero (2 * len + 1 characters).
void hexEncode(char* out, const uint8_t* data, size_t len);
// TAI64N of a Unix time in 100-nanosecond units, nanoseconds rounded down to 2^24.
void encodeTai64n(uint8_t out[12], uint64_t unix100ns);

} // namespace OrvoWg
