/*
 * Talks to resolved over the system bus, one short-lived connection per operation. The setters
 * hand Bus::call a lambda that appends the arguments; the call is then sent, waited for, and any
 * failure turned into a Result by fail() and codeOf(). Nothing is kept between operations, so they
 * need no order among themselves. linkDomains takes two steps on one connection: it first asks for
 * the link's object path, then reads a property of that object.
 */
#include "platform/resolved-client.h"

#include "platform/error-codes.h"

#include <QByteArray>

#include <cstring>

#include <sys/socket.h>
#include <systemd/sd-bus.h>

namespace OrvoPlatform {

namespace {

// Microseconds, as sd_bus_call expects: 2000 * 1000 = 2,000,000, that is two seconds.
constexpr quint64 kCallTimeoutUs = 2000 * 1000;
const char* kPath = "/org/freedesktop/resolve1";
const char* kManager = "org.freedesktop.resolve1.Manager";

// Maps a failure to an error code from two sources: the D-Bus error name, set when the other side
// answered with an error, and the negative errno `r`, which local failures give as well. The first
// match wins. An error named ".NoSuchLink" gives NotFound whatever `r` is, unless `r` already said
// access denied.
int codeOf(const sd_bus_error& error, int r)
{
    // A local failure leaves the name null, and strcmp must not get null.
    const char* name = error.name ? error.name : "";
    if (!std::strcmp(name, SD_BUS_ERROR_ACCESS_DENIED) ||
        !std::strcmp(name, SD_BUS_ERROR_INTERACTIVE_AUTHORIZATION_REQUIRED) || r == -EACCES || r == -EPERM)
        return OrvoError::AccessDenied;
    if (!std::strcmp(name, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
        !std::strcmp(name, SD_BUS_ERROR_NAME_HAS_NO_OWNER) || std::strstr(name, ".NoSuchLink") ||
        r == -ENOENT || r == -ENXIO)
        return OrvoError::NotFound;
    if (!std::strcmp(name, SD_BUS_ERROR_INVALID_ARGS) || r == -EINVAL) return OrvoError::InvalidParameter;
    if (!std::strcmp(name, SD_BUS_ERROR_NO_REPLY) || !std::strcmp(name, SD_BUS_ERROR_TIMEOUT) ||
        r == -ETIMEDOUT)
        return OrvoError::Timeout;
    return OrvoError::GenFailure;
}

// One connection per operation: sd-bus objects are not shared between threads.
class Bus
{
public:
    // The constructor cannot return an error, so the outcome stays in `opened` and has to be
    // checked before `bus` is used.
    Bus() { opened = sd_bus_open_system(&bus); }
    ~Bus()
    {
        // The messages go before the connection they belong to. Each pointer may still be null, as
        // an operation can stop at any step.
        if (reply) sd_bus_message_unref(reply);
        if (message) sd_bus_message_unref(message);
        sd_bus_error_free(&error);
        if (bus) sd_bus_flush_close_unref(bus);
    }
    // The object owns raw sd-bus references; a copy would release them twice.
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // A call of the manager's `method`; `fill` appends its arguments.
    template <typename Fill> Result call(const char* method, Fill fill)
    {
        // `opened` holds the negative errno of the failed open, which fail() can read like any
        // other sd-bus result.
        if (opened < 0) return fail(QStringLiteral("system bus"), opened);
        int r =
            sd_bus_message_new_method_call(bus, &message, ResolvedClient::kService, kPath, kManager, method);
        // `fill` returns a negative errno when an argument cannot be appended; the call is then
        // not sent. On success the answer stays in `reply` for the caller to read.
        if (r >= 0) r = fill(message);
        if (r >= 0) r = sd_bus_call(bus, message, kCallTimeoutUs, &error, &reply);
        return r < 0 ? fail(QStringLiteral("resolve1.%1").arg(QLatin1String(method)), r) : Result();
    }

    Result fail(const QString& what, int r)
    {
        // The service's own message says more than the errno text, so it is preferred. sd-bus
        // results are negative errno values: -110 becomes strerror(110).
        const QString detail =
            error.message ? QString::fromUtf8(error.message) : QString::fromUtf8(std::strerror(-r));
        return Result(codeOf(error, r), QStringLiteral("%1 failed: %2").arg(what, detail));
    }

    sd_bus* bus = nullptr;
    sd_bus_message* message = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int opened = 0;
};

} // namespace

bool ResolvedClient::isRunning()
{
    Bus b;
    if (b.opened < 0) return false;
    int owned = 0;
    // The question goes to the bus daemon itself, not to resolved, so asking does not start the
    // service.
    const int r =
        sd_bus_call_method(b.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", &b.error, &b.reply, "s", kService);
    // "b" is read into an int, since sd-bus stores a boolean as one; a bool here would be
    // overwritten past its end.
    return r >= 0 && sd_bus_message_read(b.reply, "b", &owned) >= 0 && owned;
}

Result ResolvedClient::setLinkDns(quint32 ifIndex, const QList<SocketAddress>& servers)
{
    Bus b;
    // The signature built here is "ia(iay)": the interface index, then an array of family and
    // address bytes. Once an append fails, `r` stays negative and the remaining steps are skipped.
    // An empty list still sends an empty array.
    return b.call("SetLinkDNS", [&](sd_bus_message* m) {
        int r = sd_bus_message_append(m, "i", qint32(ifIndex));
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(iay)");
        for (const SocketAddress& s : servers) {
            if (r >= 0) r = sd_bus_message_open_container(m, 'r', "iay");
            // The bus wants the host's family numbers, not the 2 and 23 of SocketAddress, so the
            // IPv6 case cannot pass `family` through.
            if (r >= 0) r = sd_bus_message_append(m, "i", s.isV4() ? AF_INET : AF_INET6);
            // An IPv4 address sends its first 4 bytes, an IPv6 one all 16; they are already in
            // network order.
            if (r >= 0) r = sd_bus_message_append_array(m, 'y', s.bytes.data(), s.isV4() ? 4 : 16);
            if (r >= 0) r = sd_bus_message_close_container(m);
        }
        if (r >= 0) r = sd_bus_message_close_container(m);
        return r;
    });
}

Result ResolvedClient::setLinkDomains(quint32 ifIndex, const QList<ResolvedDomain>& domains)
{
    Bus b;
    // Sends "ia(sb)". The flag is passed as an int because sd-bus reads booleans from its variable
    // arguments as int.
    return b.call("SetLinkDomains", [&](sd_bus_message* m) {
        int r = sd_bus_message_append(m, "i", qint32(ifIndex));
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sb)");
        for (const ResolvedDomain& d : domains)
            if (r >= 0) r = sd_bus_message_append(m, "(sb)", d.name.toUtf8().constData(), int(d.routingOnly));
        if (r >= 0) r = sd_bus_message_close_container(m);
        return r;
    });
}

Result ResolvedClient::setLinkDefaultRoute(quint32 ifIndex, bool enable)
{
    Bus b;
    return b.call("SetLinkDefaultRoute", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "ib", qint32(ifIndex), int(enable));
    });
}

Result ResolvedClient::revertLink(quint32 ifIndex)
{
    Bus b;
    return b.call("RevertLink",
                  [&](sd_bus_message* m) { return sd_bus_message_append(m, "i", qint32(ifIndex)); });
}

Result ResolvedClient::flushCaches()
{
    Bus b;
    return b.call("FlushCaches", [](sd_bus_message*) { return 0; });
}

Result ResolvedClient::linkDomains(quint32 ifIndex, QList<ResolvedDomain>* domains)
{
    // Cleared first, so a failure does not leave the caller with domains from an earlier query.
    domains->clear();
    Bus b;
    const Result rc =
        b.call("GetLink", [&](sd_bus_message* m) { return sd_bus_message_append(m, "i", qint32(ifIndex)); });
    if (!rc.ok()) return rc;
    const char* path = nullptr;
    if (int r = sd_bus_message_read(b.reply, "o", &path); r < 0) return b.fail(QStringLiteral("GetLink"), r);
    // `path` points into the reply, which is released next, so the text is copied first.
    const QByteArray link(path);
    sd_bus_message_unref(b.reply);
    // The property read stores its own message in `reply`; without the release above the first one
    // would leak, and without the null a failed read could lead the destructor to release it
    // twice.
    b.reply = nullptr;
    int r = sd_bus_get_property(b.bus, kService, link.constData(), "org.freedesktop.resolve1.Link", "Domains",
                                &b.error, &b.reply, "a(sb)");
    if (r >= 0) r = sd_bus_message_enter_container(b.reply, 'a', "(sb)");
    const char* name = nullptr;
    int routing = 0;
    // The read gives 1 for an entry, 0 at the end of the array and a negative errno on failure, so
    // the loop ends with `r` telling the last two apart. Entries read before a failure stay in the
    // list.
    while (r >= 0 && (r = sd_bus_message_read(b.reply, "(sb)", &name, &routing)) > 0)
        *domains << ResolvedDomain{QString::fromUtf8(name), routing != 0};
    return r < 0 ? b.fail(QStringLiteral("resolve1 link Domains"), r) : Result();
}

} // namespace OrvoPlatform
