/*
 * Moves datagrams from posting threads to one sending thread through a ring of reusable buffers
 * guarded by a single mutex. Posters fill the slot after the last queued one and wait on writable
 * when the ring is full; run() sleeps on readable, swaps up to kBatch buffers out and sends them
 * with the mutex released. Before start() and once stop() has begun, posts call sendBatch on the
 * caller's own thread instead.
 */
#include "service/wg/datagram-sender.h"

#include <chrono>

DatagramSender::DatagramSender(Send send, size_t capacity)
    : DatagramSender(SendBatch([send = std::move(send)](const std::vector<uint8_t>* datagrams, size_t count) {
                         for (size_t i = 0; i < count; ++i)
                             send(datagrams[i].data(), datagrams[i].size());
                     }),
                     capacity)
{
}

DatagramSender::DatagramSender(SendBatch sendBatch, size_t capacity)
    : sendBatch(std::move(sendBatch)), ring(capacity)
{
}

DatagramSender::~DatagramSender()
{
    stop();
}

void DatagramSender::start()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (started) return;
    // Left true by an earlier stop(), the flag would make the new thread return at once.
    stopping = false;
    head = count = 0;
    started = true;
    thread = std::thread([this] { run(); });
}

void DatagramSender::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) return;
        stopping = true;
    }
    // Either side may be asleep: run() on readable, posters on writable. The join comes after the
    // mutex is released because run() must retake it to see the flag and return.
    readable.notify_all();
    writable.notify_all();
    thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    started = false;
    head = count = 0;
}

bool DatagramSender::running() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return started && !stopping;
}

bool DatagramSender::post(const uint8_t* data, size_t len, int waitMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!started || stopping) {
        lock.unlock();
        const std::vector<uint8_t> one(data, data + len);
        sendBatch(&one, 1);
        return true;
    }
    if (!writable.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [this] { return count < ring.size() || stopping; }) ||
        stopping)
        return false;
    // The free slot wraps: with 1024 slots, head 1020 and count 6 it is slot 2.
    ring[(head + count) % ring.size()].assign(data, data + len);
    // The sender waits only on an empty ring; while it sends it takes the
    // rest on its own, so only the first datagram of a run wakes it.
    const bool wake = count++ == 0;
    lock.unlock();
    if (wake) readable.notify_one();
    return true;
}

size_t DatagramSender::postSwapping(std::vector<uint8_t>* const* datagrams, size_t n, int waitMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!started || stopping) {
        lock.unlock();
        for (size_t i = 0; i < n; ++i)
            sendBatch(datagrams[i], 1);
        return 0;
    }
    bool wake = false;
    for (size_t i = 0; i < n; ++i) {
        if (count == ring.size()) {
            if (wake) readable.notify_one(), wake = false; // it must drain what we queued
            if (!writable.wait_for(lock, std::chrono::milliseconds(waitMs),
                                   [this] { return count < ring.size() || stopping; }) ||
                stopping) {
                if (wake) readable.notify_one();
                // Datagram i and those after it stay unswapped with the caller: n 10 stopping at i
                // 7 returns 3.
                return n - i;
            }
        }
        ring[(head + count) % ring.size()].swap(*datagrams[i]);
        wake = wake || count == 0;
        ++count;
    }
    lock.unlock();
    if (wake) readable.notify_one();
    return 0;
}

void DatagramSender::run()
{
    // Swapped with the ring's slots, so buffers keep circulating without allocation.
    std::vector<std::vector<uint8_t>> batch(kBatch);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        readable.wait(lock, [this] { return count > 0 || stopping; });
        if (stopping) return;
        size_t n = 0;
        for (; n < kBatch && count > 0; ++n, --count) {
            batch[n].swap(ring[head]);
            head = (head + 1) % ring.size();
        }
        // Sending unlocked lets posters refill the slots just freed; up to 64 are, so every
        // waiting poster is woken.
        lock.unlock();
        writable.notify_all();
        sendBatch(batch.data(), n);
        lock.lock();
    }
}
