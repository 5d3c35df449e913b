// An in-memory stand-in for the TUN library (tun-device.h), for tests that
// want the packets of a tunnel adapter in their hands: its adapter's session
// hands out the packets the test injects (what the system sends into the
// tunnel) and keeps every packet written to it (what the tunnel delivers to
// the system). The exports are plain functions, as the library's are, so one
// device serves the process at a time. Addresses and routes still go to the
// kernel through the adapter's LUID, which the test chooses (say, a spare
// link in its own network namespace).
//
// Thread-safe: the test injects and reads on its thread while a packet pump
// uses the session on another; one mutex guards the queues and the flags.
#pragma once

#include "platform/netlink-links.h"
#include "platform/tun-device.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace OrvoPlatform {

class WaitEvent;

class MemoryTunDevice
{
public:
    // Becomes the device behind resolve(); one at a time.
    explicit MemoryTunDevice(NetLuid luid);
    ~MemoryTunDevice();
    MemoryTunDevice(const MemoryTunDevice&) = delete;
    MemoryTunDevice& operator=(const MemoryTunDevice&) = delete;

    // The library's export of that name (as TunLibrary::resolve), backed by
    // the current device.
    static TunLibrary::Proc resolve(const char* name);

    // Adapter creation fails with `code` (0: it succeeds).
    void refuseAdapter(int code);
    // Queues one packet for the session to receive.
    void inject(const QByteArray& packet);
    // Every packet written to the session so far, oldest first.
    QList<QByteArray> delivered() const;
    bool adapterOpen() const;
    bool sessionRunning() const;

private:
    friend class TunLibrary; // its export table takes the functions below
    static MemoryTunDevice* current();
    static TunAdapter* createAdapter(const QString& name, const QString& type, const void* guid);
    static TunAdapter* openAdapter(const QString& name);
    static void closeAdapter(TunAdapter* adapter);
    static bool deleteDriver();
    static TunSession* startSession(TunAdapter* adapter, quint32 capacity);
    static void endSession(TunSession* session);
    static WaitEvent* readWaitEvent(TunSession* session);
    static quint8* receivePacket(TunSession* session, quint32* size);
    static void releaseReceivePacket(TunSession* session, const quint8* packet);
    static quint8* allocateSendPacket(TunSession* session, quint32 size);
    static void sendPacket(TunSession* session, const quint8* packet);
    static void adapterLuid(TunAdapter* adapter, NetLuid* luid);
    static quint32 runningDriverVersion();

    const NetLuid luid;
    const std::unique_ptr<WaitEvent> readable; // set while a packet waits
    mutable std::mutex mutex;
    int refusal = 0;                                                    // mutex
    bool open = false;                                                  // mutex
    bool running = false;                                               // mutex
    QList<QByteArray> waiting;                                          // mutex
    QList<QByteArray> written;                                          // mutex
    std::map<const quint8*, std::unique_ptr<std::vector<quint8>>> lent; // mutex; buffers handed out
};

} // namespace OrvoPlatform
