// The WireGuard backend's UDP transport: one non-blocking socket to the
// server, pinned to the physical interface so the tunnel's own datagrams never
// enter the catch-all routes, replaced by a fresh source port (a flow rebind)
// while no handshake succeeds, and the sender thread that hands it the
// engine's datagrams beside the packet pump.
//
// Threads: the owner resolves, opens and closes; the packet pump receives and
// rebinds; the sender thread sends; the route monitor re-pins. `mutex` guards
// `socket`, `socketEvent` and `dropLineAt`. The pump receives and waits
// without it: while the pump runs only the pump replaces the socket, and the
// owner closes it only after joining the pump. The engine sends with its own
// mutex held, so the lock order is the engine's, then `mutex`, then the log's.
#pragma once

#include "common/interface-config.h"
#include "platform/result.h"
#include "platform/socket-address.h"
#include "platform/udp-socket.h"
#include "service/wg/awg-timings.h"
#include "service/wg/datagram-sender.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace OrvoPlatform {
class WaitEvent;
} // namespace OrvoPlatform

class AwgTransport
{
public:
    // A new socket of the family, or null with the error code.
    using SocketFactory =
        std::function<std::unique_ptr<OrvoPlatform::UdpSocket>(quint16 family, OrvoPlatform::Result* error)>;
    using Log = std::function<void(const QString& line)>;
    // The physical interface the socket is pinned to, read whenever it is pinned.
    using PhysicalIndex = std::function<quint32()>;

    // An empty factory makes the system's sockets.
    AwgTransport(const AwgTimings& timings, Log log, PhysicalIndex physicalIndex, SocketFactory factory = {});
    ~AwgTransport();
    AwgTransport(const AwgTransport&) = delete;
    AwgTransport& operator=(const AwgTransport&) = delete;

    // The profile's server into endpoint(); false with the error text.
    bool resolve(const OrvoProto::InterfaceConfig& config, QString* error);
    // Written by resolve on the owner's thread before any other thread starts.
    const OrvoPlatform::SocketAddress& endpoint() const { return server; }

    // A socket of the endpoint's family with a raised send buffer and a read
    // event, pinned to the physical interface; false with the error text.
    bool open(QString* error);
    void close();
    // Pins the open socket to `ifIndex` (the route monitor saw the default move).
    void repin(quint32 ifIndex);
    // Pump only: a new socket with a new source port in place of the old one;
    // false keeps the old one.
    bool rebind();

    // The sender thread runs from after the engine's configuration until the undo.
    void startSending();
    void stopSending();
    // The engine's datagram path: queued for the sender, waiting up to
    // sendRetryMs for room; a datagram that finds none is dropped and counted.
    void post(const uint8_t* data, size_t len);
    // Several at once, their buffers swapped for the sender's spares.
    void postSwapping(std::vector<uint8_t>* const* datagrams, size_t n);

    // Pump only, while it runs: the socket's read event (null without a
    // socket) and one waiting datagram (-1 when none waits).
    OrvoPlatform::WaitEvent* readEvent() const { return socketEvent.get(); }
    qint64 receive(uint8_t* buffer, size_t capacity, OrvoPlatform::SocketAddress* from);
    // Pump only: up to `count` waiting datagrams at once (UdpSocket::receiveBatch);
    // 0 when none waits or there is no socket, -1 on failure.
    int receiveBatch(uint8_t* const* buffers, size_t capacity, OrvoPlatform::UdpSocket::Incoming* out,
                     int count);

    // Datagrams the send path gave up on, and those saved by its retry; they
    // count across activations.
    quint64 dropped() const { return sendDropped.load(); }
    quint64 recovered() const { return sendRecovered.load(); }

private:
    void send(const std::vector<uint8_t>* datagrams, size_t count); // sender thread
    void pinLocked(quint32 ifIndex);                                // mutex held
    bool bindEventLocked();                                         // mutex held
    void noteDropLocked(int error, quint64 lost = 1);               // mutex held
    void noteOffloadsLocked();                                      // mutex held

    const AwgTimings timings;
    const Log log;
    const PhysicalIndex physicalIndex;
    const SocketFactory makeSocket;
    OrvoPlatform::SocketAddress server;
    std::mutex mutex;
    std::unique_ptr<OrvoPlatform::UdpSocket> socket;      // mutex
    std::unique_ptr<OrvoPlatform::WaitEvent> socketEvent; // mutex; readable `socket`
    qint64 dropLineAt = 0;                                // mutex
    bool segmentationLogged = false;                      // mutex
    std::atomic<quint64> sendDropped{0};
    std::atomic<quint64> sendRecovered{0};
    // Last, so its thread ends before the socket goes.
    DatagramSender sender{DatagramSender::SendBatch(
        [this](const std::vector<uint8_t>* datagrams, size_t count) { send(datagrams, count); })};
};
