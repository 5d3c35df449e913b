/*
 * Plays the TUN library inside the process: packets queued with inject() come out of
 * receivePacket(), and those passed to sendPacket() are kept for delivered(). createAdapter()
 * finds the current device through a global atomic pointer and returns it cast to a handle; the
 * session calls cast that handle back. The expected order is createAdapter, startSession, packets,
 * endSession, closeAdapter. Packet buffers belong to the device and stay in `lent` until they are
 * released or sent.
 */
#include "platform/memory-tun-device.h"

#include "platform/error-codes.h"
#include "platform/wait-event.h"

#include <atomic>
#include <cstring>

namespace OrvoPlatform {

namespace {

constexpr quint32 kVersion = 0x10000; // 1.0

std::atomic<MemoryTunDevice*> theDevice{nullptr};

// Reports failure as the exports do, with a last error and a null pointer; T only types the null.
template <typename T> T* failWith(int code)
{
    TunLibrary::setLastError(code);
    return nullptr;
}

} // namespace

MemoryTunDevice::MemoryTunDevice(NetLuid luid)
    : luid(luid), readable(WaitEvent::create(WaitEvent::Reset::Manual))
{
    theDevice = this;
}

MemoryTunDevice::~MemoryTunDevice()
{
    MemoryTunDevice* self = this;
    // Clears the pointer only while it still names this device, so destroying an older device does
    // not unregister a newer one.
    theDevice.compare_exchange_strong(self, nullptr);
}

MemoryTunDevice* MemoryTunDevice::current()
{
    return theDevice.load();
}

TunLibrary::Proc MemoryTunDevice::resolve(const char* name)
{
    return TunLibrary::resolveIn<MemoryTunDevice>(name);
}

void MemoryTunDevice::refuseAdapter(int code)
{
    std::lock_guard<std::mutex> lock(mutex);
    refusal = code;
}

void MemoryTunDevice::inject(const QByteArray& packet)
{
    std::lock_guard<std::mutex> lock(mutex);
    waiting.append(packet);
    // Without a session the packet just waits; startSession() sets the event for what was queued
    // earlier.
    if (running) readable->set();
}

QList<QByteArray> MemoryTunDevice::delivered() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return written;
}

bool MemoryTunDevice::adapterOpen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return open;
}

bool MemoryTunDevice::sessionRunning() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return running;
}

// The handles are the device itself: there is one adapter and one session.
TunAdapter* MemoryTunDevice::createAdapter(const QString&, const QString&, const void*)
{
    MemoryTunDevice* d = current();
    if (!d) return failWith<TunAdapter>(OrvoError::NotFound);
    std::lock_guard<std::mutex> lock(d->mutex);
    // A refusal stays in force for later attempts until refuseAdapter(0) lifts it.
    if (d->refusal != 0) return failWith<TunAdapter>(d->refusal);
    if (d->open) return failWith<TunAdapter>(OrvoError::Busy);
    d->open = true;
    return reinterpret_cast<TunAdapter*>(d);
}

TunAdapter* MemoryTunDevice::openAdapter(const QString&)
{
    return failWith<TunAdapter>(OrvoError::NotFound); // never persistent
}

void MemoryTunDevice::closeAdapter(TunAdapter* adapter)
{
    auto* d = reinterpret_cast<MemoryTunDevice*>(adapter);
    std::lock_guard<std::mutex> lock(d->mutex);
    // Closing the adapter ends its session too. Packets still waiting are kept and go to the next
    // session.
    d->open = d->running = false;
    d->readable->reset();
}

bool MemoryTunDevice::deleteDriver()
{
    return true;
}

TunSession* MemoryTunDevice::startSession(TunAdapter* adapter, quint32 capacity)
{
    auto* d = reinterpret_cast<MemoryTunDevice*>(adapter);
    // The last test admits only powers of two: 8 & 7 is 0, while 12 & 11 is 8 and would be
    // refused.
    if (capacity < TunLibrary::kMinRingCapacity || capacity > TunLibrary::kMaxRingCapacity ||
        (capacity & (capacity - 1)) != 0)
        return failWith<TunSession>(OrvoError::InvalidParameter);
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->running) return failWith<TunSession>(OrvoError::Busy);
    d->running = true;
    if (!d->waiting.isEmpty()) d->readable->set();
    return reinterpret_cast<TunSession*>(d);
}

void MemoryTunDevice::endSession(TunSession* session)
{
    auto* d = reinterpret_cast<MemoryTunDevice*>(session);
    std::lock_guard<std::mutex> lock(d->mutex);
    d->running = false;
    d->readable->reset();
}

WaitEvent* MemoryTunDevice::readWaitEvent(TunSession* session)
{
    // The device keeps ownership of the event, so the pointer is valid only as long as the device
    // lives.
    return reinterpret_cast<MemoryTunDevice*>(session)->readable.get();
}

quint8* MemoryTunDevice::receivePacket(TunSession* session, quint32* size)
{
    auto* d = reinterpret_cast<MemoryTunDevice*>(session);
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->waiting.isEmpty()) {
        // Reset under the mutex that inject() also takes, so a packet arriving now cannot have its
        // signal wiped out.
        d->readable->reset();
        return failWith<quint8>(OrvoError::NoMoreItems);
    }
    const QByteArray packet = d->waiting.takeFirst();
    // The event is manual-reset and stays set until the queue is empty, so one wake-up may stand
    // for several packets.
    if (d->waiting.isEmpty()) d->readable->reset();
    auto buffer = std::make_unique<std::vector<quint8>>(packet.begin(), packet.end());
    quint8* data = buffer->data();
    *size = quint32(buffer->size());
    // Moving the unique_ptr leaves the vector's storage in place, so `data` stays valid and serves
    // as the key for the release. The size has to be read before the move, which empties `buffer`.
    d->lent.emplace(data, std::move(buffer));
    return data;
}

void MemoryTunDevice::releaseReceivePacket(TunSession* session, const quint8* packet)
{
    auto* d = reinterpret_cast<MemoryTunDevice*>(session);
    std::lock_guard<std::mutex> lock(d->mutex);
    d->lent.erase(packet);
}

quint8* MemoryTunDevice::allocateSendPacket(TunSession* session, quint32 size)
{
    auto* d = reinterpret_cast<MemoryTunDevice*>(session);
    if (size > TunLibrary::kMaxPacketSize) return failWith<quint8>(OrvoError::InvalidParameter);
    auto buffer = std::make_unique<std::vector<quint8>>(size);
    quint8* data = buffer->data();
    std::lock_guard<std::mutex> lock(d->mutex);
    // The packet is only lent here; the caller fills it, and it counts as written once
    // sendPacket() gets the same pointer.
    d->lent.emplace(data, std::move(buffer));
    return data;
}

void MemoryTunDevice::sendPacket(TunSession* session, const quint8* packet)
{
    auto* d = reinterpret_cast<MemoryTunDevice*>(session);
    std::lock_guard<std::mutex> lock(d->mutex);
    const auto it = d->lent.find(packet);
    // A pointer that was not lent, or was already sent, is ignored, so sending twice records one
    // packet.
    if (it == d->lent.end()) return;
    const std::vector<quint8>& bytes = *it->second;
    d->written.append(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    d->lent.erase(it);
}

void MemoryTunDevice::adapterLuid(TunAdapter* adapter, NetLuid* luid)
{
    *luid = reinterpret_cast<MemoryTunDevice*>(adapter)->luid;
}

quint32 MemoryTunDevice::runningDriverVersion()
{
    return kVersion;
}

} // namespace OrvoPlatform
