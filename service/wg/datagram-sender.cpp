#include "service/wg/datagram-sender.h"

#include <chrono>

DatagramSender::DatagramSender(Send send, size_t capacity) : send(std::move(send)), ring(capacity) {}

DatagramSender::~DatagramSender()
{
    stop();
}

void DatagramSender::start()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (started) return;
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
        send(data, len);
        return true;
    }
    if (!writable.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [this] { return count < ring.size() || stopping; }) ||
        stopping)
        return false;
    ring[(head + count) % ring.size()].assign(data, data + len);
    ++count;
    lock.unlock();
    readable.notify_one();
    return true;
}

void DatagramSender::run()
{
    std::vector<uint8_t> datagram;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        readable.wait(lock, [this] { return count > 0 || stopping; });
        if (stopping) return;
        datagram.swap(ring[head]);
        head = (head + 1) % ring.size();
        --count;
        lock.unlock();
        writable.notify_one();
        send(datagram.data(), datagram.size());
        lock.lock();
    }
}
