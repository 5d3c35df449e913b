/*
 * Offers a packet-ring style tunnel interface on top of Linux's /dev/net/tun. An adapter owns the
 * device's descriptor and has at most one session; the session adds non-blocking reads, a wait
 * event and a stock of packet buffers. Data moves by one of two paths: single packets in buffers
 * lent by the session, with the frame header hidden, or whole frames, header included, in the
 * caller's own memory. Failures leave a Win32-style code for the calling thread. Sessions end
 * before their adapter closes, because they work on its descriptor.
 */
#include "platform/tun-device.h"

#include "platform/error-codes.h"
#include "platform/wait-event.h"
#include "platform/win32-error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <vector>

namespace OrvoPlatform {

// Owns `fd` from attach() to closeAdapter(). `session` is null while none runs, and startSession
// refuses a second.
struct TunAdapter
{
    int fd = -1;
    quint32 index = 0;
    TunSession* session = nullptr;
};

// Packet buffers carry their size in front, as the ring's packet headers do;
// the session keeps released ones for the next packet, so the packet loop
// allocates nothing once it runs. The pump receives and sends, the watchdog
// sends too: `mutex` guards `spare`.
struct TunSession
{
    // Not owned; the session reads and writes through its descriptor.
    TunAdapter* adapter = nullptr;
    std::unique_ptr<WaitEvent> readable;
    std::mutex mutex;
    std::vector<quint8*> spare; // blocks of kBlockSize, their packet's address
    ~TunSession();
};

// The Debian headers predate these (linux/if_tun.h of 6.2).
constexpr unsigned kTunUso4 = 0x20, kTunUso6 = 0x40;

namespace {

// One value per thread, so the pump and the watchdog do not overwrite each other's code. Success
// does not reset it: read it only after a failure, on the same thread.
thread_local int threadLastError = 0;

template <typename T> T* failWith(int code)
{
    threadLastError = code;
    return nullptr;
}

// Every block has this one size, so any spare block fits any packet.
constexpr quint32 kBlockSize = TunLibrary::kMaxPacketSize;
constexpr size_t kSpareLimit = 8; // the loops hold one or two at a time

void setPacketSize(quint8* packet, quint32 size)
{
    // The size lies in the four bytes before the address handed out.
    std::memcpy(packet - sizeof(quint32), &size, sizeof size);
}

quint32 packetSize(const quint8* packet)
{
    quint32 size = 0;
    std::memcpy(&size, packet - sizeof(quint32), sizeof size);
    return size;
}

quint8* allocatePacket(TunSession* session)
{
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        if (!session->spare.empty()) {
            quint8* packet = session->spare.back();
            session->spare.pop_back();
            return packet;
        }
    }
    // Allocated outside the lock. The result points four bytes into the block, so it must go back
    // through freePacket or freeBlock, never to delete[] directly.
    return new quint8[sizeof(quint32) + kBlockSize] + sizeof(quint32);
}

void freeBlock(const quint8* packet)
{
    delete[](packet - sizeof(quint32));
}

void freePacket(TunSession* session, quint8* packet)
{
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        // Beyond the limit a block goes back to the heap, so a burst does not hold its memory for
        // good.
        if (session->spare.size() < kSpareLimit) {
            session->spare.push_back(packet);
            return;
        }
    }
    freeBlock(packet);
}

// Opens /dev/net/tun as the TUN device `name`; with `persistentOnly`, only an
// existing persistent device is attached, which then goes with the handle.
TunAdapter* attach(const QString& name, bool persistentOnly)
{
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) return failWith<TunAdapter>(win32FromErrno(errno));
    ifreq ifr{};
    // The header costs nothing without offloads, and only the open can ask for it.
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI | IFF_VNET_HDR;
    // At most 15 bytes are copied; the zeroed ifreq supplies the final NUL.
    std::strncpy(ifr.ifr_name, name.toUtf8().constData(), IFNAMSIZ - 1);
    int headerSize = int(TunLibrary::kFrameHeaderSize);
    // The second call fixes the header length, so every read and write on the device starts with
    // kFrameHeaderSize bytes before the IP packet.
    if (::ioctl(fd, TUNSETIFF, &ifr) != 0 || ::ioctl(fd, TUNSETVNETHDRSZ, &headerSize) != 0) {
        const int err = errno;
        ::close(fd);
        return failWith<TunAdapter>(win32FromErrno(err));
    }
    if (persistentOnly) ::ioctl(fd, TUNSETPERSIST, 0);
    LinkInfo link;
    // The adapter is returned only once its link is found and up; otherwise closing the descriptor
    // lets go of the device.
    if (NetlinkLinks::findByName(name, &link) != 0 || NetlinkLinks::setUp(link.index, true) != 0) {
        ::close(fd);
        return failWith<TunAdapter>(OrvoError::GenFailure);
    }
    return new TunAdapter{fd, link.index, nullptr};
}

bool powerOfTwo(quint32 v)
{
    // 8 & 7 is 0, but 12 & 11 is 8. The first test rules out 0, which would pass the second.
    return v && !(v & (v - 1));
}

} // namespace

TunSession::~TunSession()
{
    for (quint8* packet : spare)
        freeBlock(packet);
}

TunLibrary::Proc TunLibrary::resolve(const char* name)
{
    // The common table is asked first; the three names below are known only here, and an unknown
    // name gives null.
    if (Proc proc = resolveIn<TunLibrary>(name)) return proc;
    if (std::strcmp(name, "OrvoTunEnableOffloads") == 0) return reinterpret_cast<Proc>(&enableOffloads);
    if (std::strcmp(name, "OrvoTunReceiveFrame") == 0) return reinterpret_cast<Proc>(&receiveFrame);
    if (std::strcmp(name, "OrvoTunSendFrame") == 0) return reinterpret_cast<Proc>(&sendFrame);
    return nullptr;
}

int TunLibrary::lastError()
{
    return threadLastError;
}

void TunLibrary::setLastError(int code)
{
    threadLastError = code;
}

TunAdapter* TunLibrary::createAdapter(const QString& name, const QString&, const void*)
{
    LinkInfo existing;
    // TUNSETIFF would attach to an existing device of this name instead of failing, so the check
    // comes first.
    if (NetlinkLinks::findByName(name, &existing) == 0) return failWith<TunAdapter>(OrvoError::Busy);
    return attach(name, false);
}

TunAdapter* TunLibrary::openAdapter(const QString& name)
{
    LinkInfo existing;
    // The reverse case: without this check TUNSETIFF would create a device that was not there.
    if (NetlinkLinks::findByName(name, &existing) != 0) return failWith<TunAdapter>(OrvoError::NotFound);
    return attach(name, true);
}

void TunLibrary::closeAdapter(TunAdapter* adapter)
{
    if (!adapter) return;
    // First, because endSession still uses the descriptor and the adapter.
    if (adapter->session) endSession(adapter->session);
    ::close(adapter->fd);
    delete adapter;
}

bool TunLibrary::deleteDriver()
{
    return true;
}

TunSession* TunLibrary::startSession(TunAdapter* adapter, quint32 capacity)
{
    // The capacity is only checked against the ring's rules; no buffer here is sized by it.
    if (!adapter || !powerOfTwo(capacity) || capacity < kMinRingCapacity || capacity > kMaxRingCapacity)
        return failWith<TunSession>(OrvoError::InvalidParameter);
    if (adapter->session) return failWith<TunSession>(OrvoError::Busy);
    const int flags = ::fcntl(adapter->fd, F_GETFL);
    // Lets receivePacket and receiveFrame report NoMoreItems at once when nothing is queued; the
    // caller then waits on readWaitEvent.
    if (flags < 0 || ::fcntl(adapter->fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return failWith<TunSession>(win32FromErrno(errno));
    adapter->session = new TunSession;
    adapter->session->adapter = adapter;
    adapter->session->readable = WaitEvent::readable(adapter->fd);
    return adapter->session;
}

// Lent packets have to be given back before this: the destructor frees only the blocks in `spare`,
// and giving one back needs the session.
void TunLibrary::endSession(TunSession* session)
{
    if (!session) return;
    const int flags = ::fcntl(session->adapter->fd, F_GETFL);
    if (flags >= 0) ::fcntl(session->adapter->fd, F_SETFL, flags & ~O_NONBLOCK);
    session->adapter->session = nullptr;
    delete session;
}

WaitEvent* TunLibrary::readWaitEvent(TunSession* session)
{
    return session ? session->readable.get() : nullptr;
}

// Read straight into a spare block: no copy, no allocation once the loop runs.
quint8* TunLibrary::receivePacket(TunSession* session, quint32* size)
{
    quint8 header[kFrameHeaderSize];
    quint8* packet = allocatePacket(session);
    // One read fills both parts: the header goes to the stack and is dropped, the IP packet goes
    // to the block.
    iovec parts[2] = {{header, sizeof header}, {packet, kBlockSize}};
    const ssize_t n = ::readv(session->adapter->fd, parts, 2);
    if (n <= ssize_t(sizeof header)) {
        // Taken before freePacket, whose calls may change errno; it has meaning only when n is
        // negative. A read with no bytes after the header counts as HandleEof.
        const int err = errno;
        freePacket(session, packet);
        if (n >= 0) return failWith<quint8>(OrvoError::HandleEof);
        return failWith<quint8>(err == EAGAIN || err == EINTR ? OrvoError::NoMoreItems : win32FromErrno(err));
    }
    const quint32 length = quint32(n - ssize_t(sizeof header));
    setPacketSize(packet, length);
    *size = length;
    return packet;
}

void TunLibrary::releaseReceivePacket(TunSession* session, const quint8* packet)
{
    if (packet) freePacket(session, const_cast<quint8*>(packet));
}

quint8* TunLibrary::allocateSendPacket(TunSession* session, quint32 size)
{
    // A larger size would overrun the fixed block. The caller fills the packet and hands it to
    // sendPacket, which takes it back.
    if (!session || size > kMaxPacketSize) return failWith<quint8>(OrvoError::InvalidParameter);
    quint8* packet = allocatePacket(session);
    setPacketSize(packet, size);
    return packet;
}

void TunLibrary::sendPacket(TunSession* session, const quint8* packet)
{
    if (!packet) return;
    // An all-zero header asks for no checksum work and no segmentation: the packet goes in as it
    // is.
    quint8 header[kFrameHeaderSize] = {};
    iovec parts[2] = {{header, sizeof header}, {const_cast<quint8*>(packet), packetSize(packet)}};
    [[maybe_unused]] const ssize_t n = ::writev(session->adapter->fd, parts, 2);
    // The block returns to the session whether or not the write succeeded, so the caller must not
    // touch it again. A packet the device does not take is lost, as IP allows.
    freePacket(session, const_cast<quint8*>(packet));
}

// Asks for everything first and falls back to TSO without USO on kernels that refuse it; the
// result names what is in force, 0 being nothing. Frames then carry meaning in their header, which
// receivePacket drops, so read them with receiveFrame.
quint32 TunLibrary::enableOffloads(TunSession* session)
{
    const int fd = session->adapter->fd;
    const unsigned tso = TUN_F_CSUM | TUN_F_TSO4 | TUN_F_TSO6 | TUN_F_TSO_ECN;
    if (::ioctl(fd, TUNSETOFFLOAD, tso | kTunUso4 | kTunUso6) == 0)
        return kOffloadChecksum | kOffloadTso | kOffloadUso;
    if (::ioctl(fd, TUNSETOFFLOAD, tso) == 0) return kOffloadChecksum | kOffloadTso;
    threadLastError = win32FromErrno(errno);
    return 0;
}

// The header stays at the front of `buffer` and is counted in both `capacity` and the result. 0
// means no frame, with the reason in lastError().
quint32 TunLibrary::receiveFrame(TunSession* session, quint8* buffer, quint32 capacity)
{
    ssize_t n;
    do {
        n = ::read(session->adapter->fd, buffer, capacity);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        threadLastError = errno == EAGAIN   ? OrvoError::NoMoreItems
                          : errno == EINVAL ? OrvoError::InsufficientBuffer
                                            : win32FromErrno(errno);
        return 0;
    }
    if (n <= ssize_t(kFrameHeaderSize)) {
        threadLastError = OrvoError::HandleEof;
        return 0;
    }
    return quint32(n);
}

bool TunLibrary::sendFrame(TunSession* session, const quint8* frame, quint32 size)
{
    ssize_t n;
    do {
        n = ::write(session->adapter->fd, frame, size);
    } while (n < 0 && errno == EINTR);
    // One write is one frame, so anything but the full size counts as failure.
    return n == ssize_t(size);
}

void TunLibrary::adapterLuid(TunAdapter* adapter, NetLuid* luid)
{
    *luid = NetlinkLinks::luidFromIndex(adapter->index);
}

quint32 TunLibrary::runningDriverVersion()
{
    utsname u{};
    if (::uname(&u) != 0) return 0;
    unsigned major = 0, minor = 0;
    std::sscanf(u.release, "%u.%u", &major, &minor);
    // The tun driver is part of the kernel, so the kernel release stands in for its version:
    // "6.1.0" gives 0x00060001. A release that does not parse gives 0.
    return (major << 16) | (minor & 0xFFFF);
}

} // namespace OrvoPlatform
