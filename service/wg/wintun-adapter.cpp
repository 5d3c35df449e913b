/*
 * Drives a tunnel adapter through a table of library functions that is resolved once, on the first
 * open. The expected order is open, then the address setup and startSession, then startOffloads,
 * which needs the session; packets and frames move only while a session is up. Each address or
 * route that gets set up is remembered with its row, so that close can remove exactly that and
 * then release the adapter. Failures reach the caller as a false or null result, with the details
 * in the optional error text or in the log.
 */
#include "service/wg/wintun-adapter.h"

#include "platform/error-codes.h"
#include "platform/netlink-links.h"
#include "platform/tun-device.h"

using namespace OrvoPlatform;

namespace {

QString errorText(const char* call, int code)
{
    return QStringLiteral("%1 failed (error %2)").arg(QLatin1String(call)).arg(code);
}

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// A row that exists already, perhaps from an adapter that was reopened, counts as created. The
// caller then marks it as its own, so close removes it too.
bool created(int rc)
{
    return rc == OrvoError::Success || rc == OrvoError::ObjectAlreadyExists;
}

} // namespace

WintunAdapter::WintunAdapter() : resolver(&TunLibrary::resolve) {}

WintunAdapter::~WintunAdapter()
{
    // The owner may be half destroyed by now: nothing more reaches its log.
    {
        // Held for this block alone: close logs as well, and locking the same std::mutex twice on
        // one thread would deadlock.
        std::lock_guard<std::mutex> lock(logMutex);
        logCallback = nullptr;
    }
    close();
}

void WintunAdapter::setExportResolver(ExportResolver r)
{
    // After the first load attempt the table is settled, so a later resolver is ignored.
    if (!loadAttempted) resolver = std::move(r);
}

void WintunAdapter::setLogCallback(std::function<void(const QString&)> callback)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logCallback = std::move(callback);
}

// The callback runs with logMutex held. Replacing it therefore waits for a call in progress, and
// the callback itself must not log through this object or set a new callback.
void WintunAdapter::log(const QString& text)
{
    std::lock_guard<std::mutex> lock(logMutex);
    if (logCallback) logCallback(text);
}

// Fills the function table by name, treating each typed pointer as a plain Proc slot. `error` must
// not be null here; load passes its own string.
bool WintunAdapter::resolveAll(QString* error)
{
    struct Slot
    {
        const char* name;
        Proc* target;
    };
    Functions& f = functions;
    const Slot table[] = {
        {"WintunCreateAdapter", reinterpret_cast<Proc*>(&f.createAdapter)},
        {"WintunOpenAdapter", reinterpret_cast<Proc*>(&f.openAdapter)},
        {"WintunCloseAdapter", reinterpret_cast<Proc*>(&f.closeAdapter)},
        {"WintunDeleteDriver", reinterpret_cast<Proc*>(&f.deleteDriver)},
        {"WintunStartSession", reinterpret_cast<Proc*>(&f.startSession)},
        {"WintunEndSession", reinterpret_cast<Proc*>(&f.endSession)},
        {"WintunGetReadWaitEvent", reinterpret_cast<Proc*>(&f.readWaitEvent)},
        {"WintunReceivePacket", reinterpret_cast<Proc*>(&f.receivePacket)},
        {"WintunReleaseReceivePacket", reinterpret_cast<Proc*>(&f.releaseReceivePacket)},
        {"WintunAllocateSendPacket", reinterpret_cast<Proc*>(&f.allocateSendPacket)},
        {"WintunSendPacket", reinterpret_cast<Proc*>(&f.sendPacket)},
        {"WintunGetAdapterLUID", reinterpret_cast<Proc*>(&f.getAdapterLuid)},
        {"WintunGetRunningDriverVersion", reinterpret_cast<Proc*>(&f.getRunningDriverVersion)},
    };
    for (const Slot& s : table) {
        *s.target = resolver(s.name);
        // One missing required export empties the whole table, so a failed load leaves no
        // half-filled set behind.
        if (!*s.target) {
            functions = Functions{};
            *error = QStringLiteral("wintun.dll is missing export ") + QLatin1String(s.name);
            return false;
        }
    }
    const Slot optional[] = {
        {"OrvoTunEnableOffloads", reinterpret_cast<Proc*>(&f.enableOffloads)},
        {"OrvoTunReceiveFrame", reinterpret_cast<Proc*>(&f.receiveFrame)},
        {"OrvoTunSendFrame", reinterpret_cast<Proc*>(&f.sendFrame)},
    };
    bool all = true;
    for (const Slot& s : optional) {
        *s.target = resolver(s.name);
        all = all && *s.target;
    }
    // The three offload exports count only together. Without enableOffloads, startOffloads leaves
    // offloads off, while the packet calls go on working.
    if (!all) f.enableOffloads = nullptr;
    return true;
}

// Tries once per object and remembers the outcome. A later call after a failure returns the same
// general message without trying again; the precise cause is logged on the first attempt.
bool WintunAdapter::load(QString* error)
{
    if (!loadAttempted) {
        loadAttempted = true;
        QString loadError;
        if (!resolver)
            loadError =
                QStringLiteral("wintun.dll not found (looked next to the executable and on PATH); error %1")
                    .arg(OrvoError::ModuleNotFound);
        else
            loaded = resolveAll(&loadError);
        log(loaded ? QStringLiteral("wintun.dll loaded, driver version %1")
                         .arg(functions.getRunningDriverVersion())
                   : loadError);
    }
    if (!loaded) setError(error, QStringLiteral("wintun API unavailable"));
    return loaded;
}

bool WintunAdapter::open(QString* error)
{
    // An adapter that is already open is kept, so a repeated call changes nothing.
    if (adapter) return true;
    if (!load(error)) return false;
    const QString name = QLatin1String(kAdapterName);
    // An existing adapter of this name is preferred, and a new one is created only when opening
    // fails.
    adapter = functions.openAdapter(name);
    if (adapter) {
        log(QStringLiteral("adapter reopened: %1").arg(name));
    } else {
        adapter = functions.createAdapter(name, name, nullptr);
        if (!adapter) {
            setError(error, errorText("WintunCreateAdapter", TunLibrary::lastError()));
            return false;
        }
        log(QStringLiteral("adapter created: %1").arg(name));
    }
    // Needed on both paths, because the interface, address and route rows below identify the
    // adapter by this value.
    functions.getAdapterLuid(adapter, &adapterLuid);
    return true;
}

// Reads the current row first so that the fields not set here keep their values. A failure is only
// logged, and configureIpv4 carries on with the address. An mtu below 1 leaves the interface's
// own.
void WintunAdapter::setInterfaceV4(int mtu)
{
    IpInterfaceRow row;
    if (const int rc = NetlinkLinks::ipInterface(FamilyV4, adapterLuid, &row)) {
        log(errorText("GetIpInterfaceEntry", rc));
        return;
    }
    row.sitePrefixLength = 0;
    row.metric = 1;
    if (mtu >= 1) row.mtu = quint32(mtu);
    const int rc = NetlinkLinks::setIpInterface(row);
    log(rc ? errorText("SetIpInterfaceEntry (metric)", rc) : QStringLiteral("interface metric set to 1"));
}

bool WintunAdapter::configureIpv4(const QString& address, const QString& gateway, int mtu, QString* error)
{
    if (!adapter) {
        setError(error, QStringLiteral("adapter is not open"));
        return false;
    }
    const QString gw = gateway.isEmpty() ? deriveGateway(address) : stripPrefixLength(gateway);
    SocketAddress local = SocketAddress::anyOf(FamilyV4), peer = SocketAddress::anyOf(FamilyV4);
    if (!parseIpv4Address(address, local.bytes.data()) || !parseIpv4Address(gw, peer.bytes.data())) {
        setError(error, QStringLiteral("cannot parse IPv4 addresses '%1'/'%2'").arg(address, gw));
        return false;
    }
    setInterfaceV4(mtu);
    // The address is a single host (/32) whatever prefix the text carries, so the gateway is
    // reached through the route added below.
    ipv4AddressRow = UnicastAddressRow{local, adapterLuid, 0, 32};
    const int addressRc = NetlinkAddresses::add(ipv4AddressRow);
    if (!created(addressRc)) {
        log(errorText("CreateUnicastIpAddressEntry", addressRc));
        setError(error, errorText("CreateUnicastIpAddressEntry", addressRc));
        return false;
    }
    // Set before the route is tried: if that fails, close still removes the address.
    ipv4AddressCreated = true;
    // A host route to the gateway alone, with an unspecified next hop, on this adapter.
    ipv4RouteRow = RouteRow{
        adapterLuid,      0, peer, 32, SocketAddress::anyOf(FamilyV4), 0, ProtocolOrvo, kInfiniteLifetime,
        kInfiniteLifetime};
    const int routeRc = NetlinkRoutes::add(ipv4RouteRow);
    if (!created(routeRc)) {
        log(errorText("CreateIpForwardEntry2", routeRc));
        setError(error, errorText("CreateIpForwardEntry2", routeRc));
        return false;
    }
    ipv4RouteCreated = true;
    log(QStringLiteral("address configured: %1 via %2").arg(address, gw));
    return true;
}

// Like setInterfaceV4, except that an interface without a readable IPv6 row is passed over without
// a log line; configureIpv6 then still tries the address and reports its result.
void WintunAdapter::setInterfaceV6(int mtu)
{
    IpInterfaceRow row;
    if (NetlinkLinks::ipInterface(FamilyV6, adapterLuid, &row) != 0) return;
    // Keeps the value read back within the 128 bits of an IPv6 address.
    row.sitePrefixLength = qMin(row.sitePrefixLength, 128u);
    row.metric = 1;
    if (mtu >= 1) row.mtu = quint32(mtu);
    if (const int rc = NetlinkLinks::setIpInterface(row))
        log(errorText("SetIpInterfaceEntry (v6 metric/mtu)", rc));
}

// Unlike the IPv4 case, the prefix length from the text goes into the address row, and no route is
// added.
bool WintunAdapter::configureIpv6(const QString& address, int mtu, QString* error)
{
    if (!adapter) {
        setError(error, QStringLiteral("adapter is not open"));
        return false;
    }
    SocketAddress local = SocketAddress::anyOf(FamilyV6);
    int prefix = 128;
    if (!parseIpv6Address(address, local.bytes.data(), &prefix)) {
        setError(error, QStringLiteral("cannot parse IPv6 address '%1'").arg(address));
        return false;
    }
    setInterfaceV6(mtu);
    ipv6AddressRow = UnicastAddressRow{local, adapterLuid, 0, quint8(prefix)};
    const int rc = NetlinkAddresses::add(ipv6AddressRow);
    if (!created(rc)) {
        setError(error, errorText("CreateUnicastIpAddressEntry (v6)", rc));
        return false;
    }
    ipv6AddressCreated = true;
    log(QStringLiteral("address configured (v6): %1").arg(address));
    return true;
}

bool WintunAdapter::startSession(QString* error)
{
    if (!adapter) {
        setError(error, QStringLiteral("adapter is not open"));
        return false;
    }
    // A running session is kept, so the call can be repeated.
    if (session) return true;
    session = functions.startSession(adapter, kRingCapacity);
    if (!session) {
        setError(error, errorText("WintunStartSession", TunLibrary::lastError()));
        return false;
    }
    return true;
}

// Zero flags mean that offloads are off, whether the exports are absent, the offloads were refused
// or the library granted none. The caller then goes on with single packets. Once on, further calls
// return true without asking the library again.
bool WintunAdapter::startOffloads()
{
    if (!session) return false;
    if (offloadFlags != 0) return true;
    if (functions.enableOffloads && !offloadsRefused) offloadFlags = functions.enableOffloads(session);
    if (offloadFlags == 0) {
        log(QStringLiteral("tun offloads off: packets one at a time"));
        return false;
    }
    log(QStringLiteral("tun offloads on: checksum, TSO%1")
            .arg(offloadFlags & TunLibrary::kOffloadUso ? QStringLiteral(", USO") : QString()));
    return true;
}

quint32 WintunAdapter::receiveFrame(quint8* buffer, quint32 capacity)
{
    return offloads() ? functions.receiveFrame(session, buffer, capacity) : 0;
}

bool WintunAdapter::sendFrame(const quint8* frame, quint32 size)
{
    return offloads() && functions.sendFrame(session, frame, size);
}

// This and the packet calls below pass straight through to the library while a session is up.
// Without one they return null or do nothing, so callers must be ready for a null event or packet.
// What receivePacket returns goes back through releaseReceivePacket, and what allocateSendPacket
// returns is handed on through sendPacket.
WaitEvent* WintunAdapter::readWaitEvent() const
{
    return session ? functions.readWaitEvent(session) : nullptr;
}

quint8* WintunAdapter::receivePacket(quint32* size)
{
    return session ? functions.receivePacket(session, size) : nullptr;
}

void WintunAdapter::releaseReceivePacket(const quint8* packet)
{
    if (session) functions.releaseReceivePacket(session, packet);
}

quint8* WintunAdapter::allocateSendPacket(quint32 size)
{
    return session ? functions.allocateSendPacket(session, size) : nullptr;
}

void WintunAdapter::sendPacket(const quint8* packet)
{
    if (session) functions.sendPacket(session, packet);
}

// Undoes the setup roughly in reverse: the session ends while its adapter is still open, and the
// route goes before the addresses. The pointers and flags are cleared along the way, so a second
// call, such as the destructor's after an explicit close, finds nothing to do.
void WintunAdapter::close()
{
    if (session) {
        functions.endSession(session);
        session = nullptr;
        // The flags belong to the ended session; a new one has to ask for offloads again.
        offloadFlags = 0;
    }
    if (ipv4RouteCreated) NetlinkRoutes::remove(ipv4RouteRow);
    if (ipv4AddressCreated) NetlinkAddresses::remove(ipv4AddressRow);
    if (ipv6AddressCreated) NetlinkAddresses::remove(ipv6AddressRow);
    ipv4RouteCreated = ipv4AddressCreated = ipv6AddressCreated = false;
    if (!adapter) return;
    functions.closeAdapter(adapter);
    adapter = nullptr;
    log(QStringLiteral("adapter closed"));
}

QString stripPrefixLength(const QString& text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.left(slash);
}

// Replaces the last part with 1, and a prefix length goes with it. Text without exactly four parts
// comes back unchanged, for the caller's address parser to judge.
QString deriveGateway(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) return address;
    return QStringList(parts.mid(0, 3)).join(QLatin1Char('.')) + QStringLiteral(".1");
}

// Ignores a prefix length, and leaves `out` untouched when the address does not parse.
bool parseIpv4Address(const QString& text, quint8 out[4])
{
    SocketAddress a;
    if (!SocketAddress::parseV4(stripPrefixLength(text), &a)) return false;
    std::copy_n(a.bytes.begin(), 4, out);
    return true;
}

// Without a slash the prefix is 128. "fd00::2/64" gives 64, while "/", "/0", "/129" and "/+64" are
// refused. `out` and `prefix` are written only once both parts have passed.
bool parseIpv6Address(const QString& text, quint8 out[16], int* prefix)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    int length = 128;
    if (slash >= 0) {
        const QString digits = text.mid(slash + 1);
        // Digits are checked one by one because toInt would also take a sign.
        const bool decimal = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        // Three digits at most keep the number small; -1 stands for a malformed prefix and fails
        // the range test below.
        length = decimal && digits.size() <= 3 ? digits.toInt() : -1;
        if (length < 1 || length > 128) return false;
    }
    SocketAddress a;
    if (!SocketAddress::parseV6(slash < 0 ? text : text.left(slash), &a)) return false;
    std::copy_n(a.bytes.begin(), 16, out);
    *prefix = length;
    return true;
}
