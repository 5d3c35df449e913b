// The Wintun library on /dev/net/tun (Documentation/networking/tuntap.rst):
// an adapter is a TUN device (IFF_TUN | IFF_NO_PI) named as the adapter, which
// exists while its handle is open; a session is the open, non-blocking device
// with a wait event that is signalled while a packet is waiting. The library's
// functions are reached only by name through `resolve`, as from a loaded DLL,
// and report failures through the calling thread's `lastError`.
#pragma once

#include "platform/netlink-links.h"

#include <QString>

#include <cstring>

namespace OrvoPlatform {

class WaitEvent;
struct TunAdapter;
struct TunSession;

class TunLibrary
{
public:
    using Proc = void (*)();

    // The export of that name (WintunCreateAdapter ... WintunGetRunningDriverVersion), or null.
    static Proc resolve(const char* name);
    // Win32 code of the calling thread's last failed call (GetLastError).
    static int lastError();
    // Sets it, for stand-ins of these exports (memory-tun-device.h).
    static void setLastError(int code);
    // The export table over the functions of `Impl` with the names and shapes
    // below: this class's own, or a stand-in's (which befriends this class).
    template <class Impl> static Proc resolveIn(const char* name);

    // Largest packet a session moves (WINTUN_MAX_IP_PACKET_SIZE).
    static constexpr quint32 kMaxPacketSize = 0xFFFF;
    // Ring capacities a session accepts: powers of two in this range.
    static constexpr quint32 kMinRingCapacity = 0x20000;
    static constexpr quint32 kMaxRingCapacity = 0x4000000;

    // The exports, in the library's own shapes.
    // New adapter; null on failure (170 when a device of that name is in use).
    static TunAdapter* createAdapter(const QString& name, const QString& tunnelType,
                                     const void* requestedGuid);
    // Existing, unattached adapter of that name; null with 1168 when there is none.
    static TunAdapter* openAdapter(const QString& name);
    // Closes the handle; the device and its addresses and routes go with it.
    static void closeAdapter(TunAdapter* adapter);
    // Nothing to remove here; true.
    static bool deleteDriver();
    // Null with 87 for a capacity outside the accepted ones, 170 when a session runs.
    static TunSession* startSession(TunAdapter* adapter, quint32 capacity);
    static void endSession(TunSession* session);
    // Signalled while a packet is waiting; owned by the session.
    static WaitEvent* readWaitEvent(TunSession* session);
    // The next packet, or null with 259 when none is waiting (38 when the device is gone).
    static quint8* receivePacket(TunSession* session, quint32* size);
    static void releaseReceivePacket(TunSession* session, const quint8* packet);
    // A buffer for one packet of `size` bytes; null with 87 for a size above kMaxPacketSize.
    static quint8* allocateSendPacket(TunSession* session, quint32 size);
    // Writes the packet to the device and frees the buffer; failures drop the packet.
    static void sendPacket(TunSession* session, const quint8* packet);
    static void adapterLuid(TunAdapter* adapter, NetLuid* luid);
    // Kernel version as major << 16 | minor: the TUN driver has no version of its own.
    static quint32 runningDriverVersion();

    // Our own exports beside the library's (OrvoTunEnableOffloads,
    // OrvoTunReceiveFrame, OrvoTunSendFrame): every packet carries a
    // virtio-net header (VnetHeader in tun-queue.h) in front.
    static constexpr quint32 kFrameHeaderSize = 10;
    static constexpr quint32 kOffloadChecksum = 1, kOffloadTso = 2, kOffloadUso = 4;
    // Lets the kernel hand over TCP (and UDP, where it can) super-segments
    // with partial checksums, and take them back. The offloads granted, 0
    // when the kernel refuses. A session with offloads is read with
    // receiveFrame only.
    static quint32 enableOffloads(TunSession* session);
    // One frame, header first, into `buffer`; its size, or 0 with lastError
    // (259 when none is waiting, 122 when it does not fit).
    static quint32 receiveFrame(TunSession* session, quint8* buffer, quint32 capacity);
    // Writes one frame, header first; false drops it.
    static bool sendFrame(TunSession* session, const quint8* frame, quint32 size);
};

template <class Impl> TunLibrary::Proc TunLibrary::resolveIn(const char* name)
{
    struct Export
    {
        const char* name;
        Proc proc;
    };
    static const Export exports[] = {
        {"WintunCreateAdapter", reinterpret_cast<Proc>(&Impl::createAdapter)},
        {"WintunOpenAdapter", reinterpret_cast<Proc>(&Impl::openAdapter)},
        {"WintunCloseAdapter", reinterpret_cast<Proc>(&Impl::closeAdapter)},
        {"WintunDeleteDriver", reinterpret_cast<Proc>(&Impl::deleteDriver)},
        {"WintunStartSession", reinterpret_cast<Proc>(&Impl::startSession)},
        {"WintunEndSession", reinterpret_cast<Proc>(&Impl::endSession)},
        {"WintunGetReadWaitEvent", reinterpret_cast<Proc>(&Impl::readWaitEvent)},
        {"WintunReceivePacket", reinterpret_cast<Proc>(&Impl::receivePacket)},
        {"WintunReleaseReceivePacket", reinterpret_cast<Proc>(&Impl::releaseReceivePacket)},
        {"WintunAllocateSendPacket", reinterpret_cast<Proc>(&Impl::allocateSendPacket)},
        {"WintunSendPacket", reinterpret_cast<Proc>(&Impl::sendPacket)},
        {"WintunGetAdapterLUID", reinterpret_cast<Proc>(&Impl::adapterLuid)},
        {"WintunGetRunningDriverVersion", reinterpret_cast<Proc>(&Impl::runningDriverVersion)},
    };
    for (const Export& e : exports) {
        if (std::strcmp(e.name, name) == 0) return e.proc;
    }
    return nullptr;
}

} // namespace OrvoPlatform
