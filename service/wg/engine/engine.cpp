// The engine's public calls and its configuration. Protocol pieces live in
// handshake.cpp, cookies.cpp, transport.cpp, timers.cpp and obfuscation.cpp.
#include "service/wg/engine/engine.h"

#include "service/wg/engine/crypto-workers.h"
#include "service/wg/engine/handshake-hashes.h"

#include "platform/system-clock.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <algorithm>
#include <cstring>

namespace OrvoWg {

namespace {

bool allZero(const Key& k)
{
    return std::all_of(k.begin(), k.end(), [](uint8_t b) { return b == 0; });
}

bool overlap(Range a, Range b)
{
    return a.lo <= b.hi && b.lo <= a.hi;
}

} // namespace

Engine::Engine(Delegate* delegate) : delegate(delegate) {}

Engine::~Engine()
{
    resetAll();
    OrvoCrypto::wipe(privateKey.data(), privateKey.size());
    OrvoCrypto::wipe(presharedKey.data(), presharedKey.size());
    OrvoCrypto::wipe(staticShared.data(), staticShared.size());
}

uint64_t Engine::nowMs() const
{
    return clock ? clock() : OrvoPlatform::SystemClock::bootTimeMs();
}

uint64_t Engine::wallTime100ns() const
{
    return clock ? clock() * 10000u : OrvoPlatform::SystemClock::wallTime100ns();
}

void Engine::log(const std::string& line) const
{
    if (logCallback) logCallback(line.c_str());
}

bool Engine::rejectConfig(const char* reason)
{
    configured = false;
    if (delegate) delegate->handshakeFailed(reason);
    return false;
}

bool Engine::checkParams(const ObfParams& p)
{
    const Range ranges[4] = {p.H1, p.H2, p.H3, p.H4};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (overlap(ranges[a], ranges[b])) return rejectConfig("H1..H4 must not overlap");
    if (!allZero(p.headerProtectionKey)) {
        for (int32_t s : {p.S1, p.S2, p.S3, p.S4})
            if (s < 12) return rejectConfig("S1..S4 must be >= 12 to use header protection");
    }
    return true;
}

void Engine::parseChains()
{
    const std::string* texts[5] = {&obf.I1, &obf.I2, &obf.I3, &obf.I4, &obf.I5};
    for (int k = 0; k < 5; ++k) {
        chains[k].reset();
        if (texts[k]->empty()) continue;
        std::string error;
        chains[k] = ObfChain::parse(*texts[k], &error);
        if (!chains[k] && !error.empty())
            log("obf chain I" + std::to_string(k + 1) + " parse failed: " + error);
    }
}

void Engine::resetHandshake()
{
    OrvoCrypto::wipe(&hs, sizeof hs);
    hs = Handshake();
}

// A configuration starts from nothing: no keys, sessions, counters or
// timestamps of an earlier server survive it.
void Engine::resetAll()
{
    configured = false;
    resetHandshake();
    clearKeypairs();
    lastTimestamp.fill(0);
    initiationAccepted = false;
    lastInitiationAcceptedMs = 0;
    cookie = Cookie();
    transportSent = false;
    lastTransportSentMs = 0;
    counters = EngineStats();
}

void Engine::configure(const EngineConfig& config)
{
    std::lock_guard<std::mutex> lock(mutex);
    resetAll();
    privateKey = config.privateKey;
    privateKey[0] &= 248;
    privateKey[31] = (privateKey[31] & 127) | 64;
    OrvoCrypto::x25519PublicKey(publicKey.data(), privateKey.data());
    peerPublicKey = config.peerPublicKey;
    presharedKey = config.presharedKey;
    persistentKeepalive = config.persistentKeepalive;
    obf = config.obf;
    if (!checkParams(obf)) return;
    headerProtection = !allZero(obf.headerProtectionKey);
    parseChains();
    if (!OrvoCrypto::x25519(staticShared.data(), privateKey.data(), peerPublicKey.data())) {
        rejectConfig("invalid remote public key");
        return;
    }
    labelledHash(mac1KeyToPeer, Protocol::kLabelMac1, peerPublicKey);
    labelledHash(mac1KeyFromPeer, Protocol::kLabelMac1, publicKey);
    labelledHash(cookieKey, Protocol::kLabelCookie, peerPublicKey);
    initialHandshakeHashes(initialChainingKey, initialHash);
    configured = true;
}

void Engine::startHandshake()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (configured) sendInitiation();
}

namespace {

// Set while this thread delivers a packet: a receive nested in a delivery
// (two engines wired together) takes buffers of its own.
thread_local bool delivering = false;

} // namespace

void Engine::receiveDatagram(const uint8_t* data, size_t len)
{
    // The thread's buffer is reused from packet to packet.
    thread_local Plaintext scratch;
    Plaintext nested;
    Plaintext& out = delivering ? nested : scratch;
    out.size = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!configured || !data || len < Protocol::kMinTransportSize) return;
        classify(data, len, out);
    }
    // Outside the mutex, so the owner may answer with sendPacket.
    if (out.size == 0 || !delegate) return;
    const bool outer = !delivering;
    delivering = true;
    delegate->deliverPacket(out.bytes.data(), out.size);
    if (outer) delivering = false;
}

void Engine::sendPacket(const uint8_t* data, size_t len)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (configured && current.valid && (data || len == 0)) sendTransport(data, len);
}

void Engine::lendWorkers(CryptoWorkers* pool, size_t threshold)
{
    workerThreshold = threshold;
    workers = pool;
}

CryptoWorkers* Engine::parallel(size_t count, size_t bytes) const
{
    CryptoWorkers* pool = workers.load();
    return pool && workersEngaged.load(std::memory_order_relaxed) && count >= 2 &&
                   bytes >= workerThreshold.load()
               ? pool
               : nullptr;
}

void Engine::receiveDatagrams(const Datagram* list, size_t count)
{
    thread_local std::vector<OpenSlot> slots;
    if (delivering) { // nested: one at a time, on buffers of their own
        for (size_t i = 0; i < count; ++i)
            receiveDatagram(list[i].data, list[i].len);
        return;
    }
    thread_local Plaintext scratch;
    size_t used = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (size_t i = 0; i < count && configured; ++i) {
        const uint8_t* data = list[i].data;
        const size_t len = list[i].len;
        if (!data || len < Protocol::kMinTransportSize) continue;
        uint8_t header[Protocol::kTransportHeaderSize];
        size_t offset = 0;
        if (transportOnly(data, len, header, &offset)) {
            if (slots.size() <= used) slots.resize(used + 1);
            if (prepareOpen(header, data + offset, len - offset, slots[used].job)) ++used;
            continue;
        }
        // Anything else may change the keys: the transport before it goes first.
        finishOpens(lock, slots, used);
        used = 0;
        scratch.size = 0;
        if (configured) classify(data, len, scratch);
        if (scratch.size == 0 || !delegate) continue;
        lock.unlock();
        delivering = true;
        delegate->deliverPacket(scratch.bytes.data(), scratch.size);
        delivering = false;
        lock.lock();
    }
    finishOpens(lock, slots, used);
}

// Opens the gathered messages outside the mutex, checks them against their
// replay windows in order under it, then delivers in order outside it.
void Engine::finishOpens(std::unique_lock<std::mutex>& lock, std::vector<OpenSlot>& slots, size_t used)
{
    if (used == 0) return;
    lock.unlock();
    const auto openOne = [&slots](size_t i) {
        OpenSlot& s = slots[i];
        const size_t plain = s.job.len - Protocol::kMinTransportSize;
        if (s.plain.size() < plain) s.plain.resize(plain);
        open(s.job, s.plain.data());
    };
    size_t bytes = 0;
    for (size_t i = 0; i < used; ++i)
        bytes += slots[i].job.len - Protocol::kMinTransportSize;
    if (CryptoWorkers* pool = parallel(used, bytes))
        pool->run(used, openOne);
    else
        for (size_t i = 0; i < used; ++i)
            openOne(i);
    lock.lock();
    for (size_t i = 0; i < used; ++i)
        slots[i].deliver = commitOpen(slots[i].job);
    lock.unlock();
    delivering = true;
    for (size_t i = 0; i < used; ++i)
        if (slots[i].deliver && delegate && slots[i].job.len > Protocol::kMinTransportSize)
            delegate->deliverPacket(slots[i].plain.data(), slots[i].job.len - Protocol::kMinTransportSize);
    delivering = false;
    lock.lock();
}

void Engine::queuePacket(SendBatch& batch, const uint8_t* data, size_t len)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!configured || !current.valid || (!data && len != 0)) return;
    if (batch.jobs.size() <= batch.used) batch.jobs.resize(batch.used + 1);
    if (prepareTransport(data, len, batch.jobs[batch.used])) ++batch.used;
}

void Engine::sendQueued(SendBatch& batch)
{
    const size_t n = batch.used;
    if (n == 0) return;
    batch.used = 0;
    const auto sealOne = [&batch](size_t i) { seal(batch.jobs[i]); };
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i)
        bytes += batch.jobs[i].plain;
    if (CryptoWorkers* pool = parallel(n, bytes))
        pool->run(n, sealOne);
    else
        for (size_t i = 0; i < n; ++i)
            sealOne(i);
    batch.datagrams.resize(n);
    for (size_t i = 0; i < n; ++i) {
        batch.jobs[i].datagram.resize(batch.jobs[i].size); // shrinking keeps the capacity
        batch.datagrams[i] = &batch.jobs[i].datagram;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (delegate) delegate->sendDatagrams(batch.datagrams.data(), n);
}

void Engine::tick()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (configured) runTimers();
}

bool Engine::isHandshaking() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return hs.state == 1;
}

bool Engine::hasSession() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return current.valid;
}

EngineStats Engine::stats() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return counters;
}

} // namespace OrvoWg
