// A pool of threads an engine's owner may lend it for sealing and opening a
// batch of packets on several cores. The caller takes part in every run, so
// a pool of none is the caller alone; idle threads sleep, so a quiet tunnel
// costs nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace OrvoWg {

class CryptoWorkers
{
public:
    // `threads` beside the caller; 0 runs everything on the caller.
    explicit CryptoWorkers(int threads);
    ~CryptoWorkers();
    CryptoWorkers(const CryptoWorkers&) = delete;
    CryptoWorkers& operator=(const CryptoWorkers&) = delete;

    // Runs job(0) .. job(count - 1), each once, on the caller and the threads;
    // returns when every one has run. One run at a time.
    void run(size_t count, const std::function<void(size_t)>& job);
    int threads() const { return int(pool.size()); }
    // Runs so far that went to the threads (not those the caller ran alone).
    unsigned long handedOut() const { return handed.load(std::memory_order_relaxed); }
    // Threads for this machine: one fewer than its cores, at most `limit`.
    static int suggested(int limit);

private:
    void work();
    void take(const std::function<void(size_t)>& job, size_t count);

    std::vector<std::thread> pool;
    std::mutex mutex;
    std::condition_variable wake, idle;
    const std::function<void(size_t)>* current = nullptr; // mutex
    size_t total = 0;                                     // mutex
    unsigned long generation = 0;                         // mutex
    int busy = 0;                                         // mutex: threads inside the current run
    bool stopping = false;                                // mutex
    std::atomic<size_t> next{0};
    std::atomic<unsigned long> handed{0};
};

} // namespace OrvoWg
