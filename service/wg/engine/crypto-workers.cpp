/*
 * Spreads the indices of one job over a fixed pool plus the calling thread. run() publishes the
 * job under the mutex, then it and the woken threads claim indices from one atomic counter. Calls
 * to run() must not overlap, as they share one job slot.
 */
#include "service/wg/engine/crypto-workers.h"

#include <algorithm>

namespace OrvoWg {

CryptoWorkers::CryptoWorkers(int threads)
{
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([this] { work(); });
}

CryptoWorkers::~CryptoWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : pool)
        t.join();
}

int CryptoWorkers::suggested(int limit)
{
    // hardware_concurrency() may return 0; the clamp turns the resulting -1 into 0, and run() then
    // loops inline.
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, limit);
}

void CryptoWorkers::take(const std::function<void(size_t)>& job, size_t count)
{
    for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed))
        job(i);
}

void CryptoWorkers::run(size_t count, const std::function<void(size_t)>& job)
{
    if (pool.empty() || count < 2) {
        for (size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    handed.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = &job;
        total = count;
        next.store(0, std::memory_order_relaxed);
        ++generation;
    }
    wake.notify_all();
    take(job, count);
    // A thread that has not joined by now finds the run closed and sleeps on.
    std::unique_lock<std::mutex> lock(mutex);
    // Late wakers must not pick up job, which may die once run() returns; busy covers those
    // already inside.
    current = nullptr;
    idle.wait(lock, [this] { return busy == 0; });
}

void CryptoWorkers::work()
{
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || (current && generation != seen); });
        if (stopping) return;
        // Stops this thread from rejoining a run it has finished while current is still set.
        seen = generation;
        const std::function<void(size_t)>* job = current;
        const size_t count = total;
        ++busy;
        lock.unlock();
        take(*job, count);
        lock.lock();
        if (--busy == 0) idle.notify_one();
    }
}

} // namespace OrvoWg
