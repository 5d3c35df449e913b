// The tunnel adapter "ORVO" of the in-process backends: loads the adapter
// library's 13 functions by name, opens or creates the adapter, gives it its
// addresses, metric, MTU and the on-link route to the tunnel gateway, runs one
// packet session and undoes all of it on close.
//
// Activation and teardown call it from the service thread, the packet pump
// calls the session operations; only the log callback is serialised here.
// The owner stops its pump before close.
#pragma once

#include "platform/netlink-addresses.h"
#include "platform/netlink-routes.h"

#include <QString>

#include <functional>
#include <mutex>

namespace OrvoPlatform {
class WaitEvent;
struct TunAdapter;
struct TunSession;
} // namespace OrvoPlatform

class WintunAdapter
{
public:
    using Proc = void (*)();
    // Where the library's functions come from: a name gives its function or
    // null. Without one the library counts as not found.
    using ExportResolver = std::function<Proc(const char* name)>;

    WintunAdapter();
    ~WintunAdapter();
    WintunAdapter(const WintunAdapter&) = delete;
    WintunAdapter& operator=(const WintunAdapter&) = delete;

    // Replaces the library before the first open (tests); later calls change nothing.
    void setExportResolver(ExportResolver resolver);
    void setLogCallback(std::function<void(const QString&)> callback);

    // True when an adapter is open afterwards. Errors: "wintun API unavailable",
    // "WintunCreateAdapter failed (error %1)".
    bool open(QString* error = nullptr);
    // Address, metric 1, MTU (when >= 1) and the gateway/32 on-link route; the
    // gateway defaults to a.b.c.1 of the address. False when the adapter is not
    // open, a text does not parse, or the address or route cannot be created
    // (an address or route already there counts as created).
    bool configureIpv4(const QString& address, const QString& gateway, int mtu, QString* error = nullptr);
    // "addr[/prefix]"; true when the address exists afterwards.
    bool configureIpv6(const QString& address, int mtu, QString* error = nullptr);
    // One session with a 4 MiB ring; true at once when one runs.
    bool startSession(QString* error = nullptr);
    // With a session: the device's offloads where the library and the kernel
    // have them; true when on. From then on the session moves frames only.
    bool startOffloads();
    // Behave as if the kernel refused the offloads (tests).
    void refuseOffloads() { offloadsRefused = true; }
    // True while the session moves frames (receiveFrame, sendFrame) with offloads.
    bool offloads() const { return session && offloadFlags != 0; }

    // Session operations; none without a session.
    OrvoPlatform::WaitEvent* readWaitEvent() const;
    quint8* receivePacket(quint32* size);
    void releaseReceivePacket(const quint8* packet);
    quint8* allocateSendPacket(quint32 size);
    void sendPacket(const quint8* packet);
    // With offloads: one frame (virtio-net header and packet or super-segment),
    // its size or 0 when none is waiting or it fails.
    quint32 receiveFrame(quint8* buffer, quint32 capacity);
    bool sendFrame(const quint8* frame, quint32 size);

    // Ends the session, deletes what configure created, closes the adapter. Repeatable.
    void close();
    void log(const QString& text);

    // The adapter's LUID, valid after open.
    OrvoPlatform::NetLuid luid() const { return adapterLuid; }
    bool isOpen() const { return adapter != nullptr; }

    static constexpr const char* kAdapterName = "ORVO";
    static constexpr quint32 kRingCapacity = 0x400000;

private:
    struct Functions
    {
        OrvoPlatform::TunAdapter* (*createAdapter)(const QString&, const QString&, const void*) = nullptr;
        OrvoPlatform::TunAdapter* (*openAdapter)(const QString&) = nullptr;
        void (*closeAdapter)(OrvoPlatform::TunAdapter*) = nullptr;
        bool (*deleteDriver)() = nullptr;
        OrvoPlatform::TunSession* (*startSession)(OrvoPlatform::TunAdapter*, quint32) = nullptr;
        void (*endSession)(OrvoPlatform::TunSession*) = nullptr;
        OrvoPlatform::WaitEvent* (*readWaitEvent)(OrvoPlatform::TunSession*) = nullptr;
        quint8* (*receivePacket)(OrvoPlatform::TunSession*, quint32*) = nullptr;
        void (*releaseReceivePacket)(OrvoPlatform::TunSession*, const quint8*) = nullptr;
        quint8* (*allocateSendPacket)(OrvoPlatform::TunSession*, quint32) = nullptr;
        void (*sendPacket)(OrvoPlatform::TunSession*, const quint8*) = nullptr;
        void (*getAdapterLuid)(OrvoPlatform::TunAdapter*, OrvoPlatform::NetLuid*) = nullptr;
        quint32 (*getRunningDriverVersion)() = nullptr;
        // Ours, not the library's: absent from a stand-in, and then no offloads.
        quint32 (*enableOffloads)(OrvoPlatform::TunSession*) = nullptr;
        quint32 (*receiveFrame)(OrvoPlatform::TunSession*, quint8*, quint32) = nullptr;
        bool (*sendFrame)(OrvoPlatform::TunSession*, const quint8*, quint32) = nullptr;
    };

    bool load(QString* error);
    bool resolveAll(QString* error);
    void setInterfaceV4(int mtu);
    void setInterfaceV6(int mtu);

    Functions functions;
    bool loadAttempted = false;
    bool loaded = false;
    ExportResolver resolver;
    OrvoPlatform::TunAdapter* adapter = nullptr;
    OrvoPlatform::TunSession* session = nullptr;
    bool offloadsRefused = false;
    quint32 offloadFlags = 0;
    OrvoPlatform::NetLuid adapterLuid = 0;
    OrvoPlatform::UnicastAddressRow ipv4AddressRow;
    OrvoPlatform::RouteRow ipv4RouteRow;
    OrvoPlatform::UnicastAddressRow ipv6AddressRow;
    bool ipv4AddressCreated = false;
    bool ipv4RouteCreated = false;
    bool ipv6AddressCreated = false;
    std::function<void(const QString&)> logCallback;
    std::mutex logMutex;
};

// a.b.c.1 for a dotted text of exactly four parts (a "/n" may ride on the
// last); any other text unchanged.
QString deriveGateway(const QString& address);
// The text left of the first "/" as an IPv4 address.
bool parseIpv4Address(const QString& text, quint8 out[4]);
// "addr[/n]" with n in 1..128 (128 without a slash); anything else after the slash fails.
bool parseIpv6Address(const QString& text, quint8 out[16], int* prefix);
// The text left of the first "/" (all of it without one).
QString stripPrefixLength(const QString& text);
