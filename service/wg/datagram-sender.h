// Hands the engine's datagrams to a thread of their own, so that encryption
// on the packet pump and the kernel's send path run side by side: on a busy
// tunnel the send path costs more than the encryption itself. The thread
// takes whatever has queued up at once (up to kBatch), so a burst costs one
// system call rather than one per datagram.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class DatagramSender
{
public:
    using Send = std::function<void(const uint8_t* data, size_t len)>;
    // Datagrams in queue order; the callee may read but not keep them.
    using SendBatch = std::function<void(const std::vector<uint8_t>* datagrams, size_t count)>;
    static constexpr size_t kBatch = 64;

    explicit DatagramSender(Send send, size_t capacity = 1024);
    explicit DatagramSender(SendBatch sendBatch, size_t capacity = 1024);
    ~DatagramSender();
    DatagramSender(const DatagramSender&) = delete;
    DatagramSender& operator=(const DatagramSender&) = delete;

    void start();
    // Ends the thread; datagrams still queued are dropped. Never from `send`.
    void stop();
    bool running() const;

    // Queues a copy, waiting up to `waitMs` for room; false when it was
    // dropped. Without a running thread the datagram is sent at once.
    bool post(const uint8_t* data, size_t len, int waitMs);
    // Queues each in order by swapping it for a spare buffer (so the caller
    // gets buffers of any size back), waiting up to `waitMs` for room each
    // time; how many were dropped.
    size_t postSwapping(std::vector<uint8_t>* const* datagrams, size_t n, int waitMs);

private:
    void run();

    SendBatch sendBatch;
    mutable std::mutex mutex;
    std::condition_variable readable;
    std::condition_variable writable;
    std::vector<std::vector<uint8_t>> ring; // mutex; slots keep their capacity
    size_t head = 0;
    size_t count = 0;
    bool stopping = false;
    bool started = false;
    std::thread thread;
};
