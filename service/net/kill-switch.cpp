/*
 * Plans the firewall filters around a tunnel as a plain list and puts that list into the
 * platform's filter engine. engage() opens a session, begins a transaction, adds a sublayer and
 * the planned filters, and commits; change() swaps the old list for a new one in a further
 * transaction; disengage() closes the session. `engineHandle` is null after a failed engage() and
 * after disengage(). `engaged` holds the input of the committed set, from which planFilters()
 * works out again which keys to delete, so planning has to give the same keys for the same input.
 */
#include "service/net/kill-switch.h"

#include "platform/socket-address.h"

#include <QRegularExpression>

using OrvoPlatform::FilterAction;
using OrvoPlatform::FilterCondition;
using OrvoPlatform::FilterLayer;
using OrvoPlatform::FilterSpec;
using Field = OrvoPlatform::FilterCondition::Field;

namespace {

constexpr quint64 kLoopbackType = 24;
// Exceptions take two ids each, base + 2i for out and the next for in, so the third DNS exception
// has 65540 and 65541. Up to 32768 DNS entries fit below the site ids.
constexpr quint32 kDnsExceptionBase = 65536;
constexpr quint32 kSiteExceptionBase = 131072;

QString hex8(quint32 code)
{
    return QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0'));
}

std::array<quint8, 16> v6Bytes(const QHostAddress& address)
{
    const Q_IPV6ADDR raw = address.toIPv6Address();
    std::array<quint8, 16> bytes{};
    for (int i = 0; i < 16; ++i)
        bytes[i] = raw[i];
    return bytes;
}

quint32 maskFor(int prefix)
{
    // A shift by 32 is undefined for a 32-bit value, so /0 is a case of its own. A /20 gives
    // 0xFFFFFFFF << 12 = 0xFFFFF000.
    return prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
}

// "address[/prefix]" as a remote-address condition; false when the entry is skipped.
bool siteCondition(const QString& entry, FilterCondition* condition, bool* isV6)
{
    const QString text = entry.trimmed();
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    QHostAddress address;
    if (!KillSwitch::parseHostAddress(slash < 0 ? text : text.left(slash), &address)) return false;
    *isV6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const int maxPrefix = *isV6 ? 128 : 32;
    int prefix = maxPrefix;
    if (slash >= 0) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        const QString after = text.mid(slash + 1);
        bool ok = false;
        prefix = after.toInt(&ok);
        // toInt() alone would accept a sign, as in "+8" or "-1"; the pattern refuses those and an
        // empty text, and `ok` refuses numbers too large for an int.
        if (!digits.match(after).hasMatch() || !ok || prefix > maxPrefix) return false;
    }
    if (*isV6) {
        *condition = FilterCondition::v6(v6Bytes(address), quint8(prefix));
    } else {
        const quint32 mask = maskFor(prefix);
        *condition = FilterCondition::v4(address.toIPv4Address() & mask, mask);
    }
    return true;
}

// Collects filters in call order, which is the order they are later added to the engine in. A
// filter's key comes from the key base and its id alone, so two filters of one plan must not share
// an id.
class Planner
{
public:
    explicit Planner(qint32 keyBase) : keyBase(keyBase) {}

    void add(quint32 id, const char* name, FilterLayer layer, FilterAction action,
             QList<FilterCondition> conditions = {})
    {
        KillSwitch::PlannedFilter f;
        f.id = id;
        f.spec.key = KillSwitch::objectKey(quint32(keyBase) + id);
        f.spec.name = QString::fromLatin1(name);
        f.spec.layer = layer;
        f.spec.action = action;
        f.spec.weight = action == FilterAction::Permit ? KillSwitch::kPermitWeight : KillSwitch::kBlockWeight;
        f.spec.conditions = std::move(conditions);
        filters << f;
    }
    // Uses up two ids, `id` for connecting out and `id` + 1 for accepting in, so callers must
    // leave the following id free.
    void permitPair(quint32 id, const char* outName, const char* inName, bool v6,
                    const QList<FilterCondition>& conditions)
    {
        add(id, outName, v6 ? FilterLayer::ConnectV6 : FilterLayer::ConnectV4, FilterAction::Permit,
            conditions);
        add(id + 1, inName, v6 ? FilterLayer::RecvAcceptV6 : FilterLayer::RecvAcceptV4, FilterAction::Permit,
            conditions);
    }

    QList<KillSwitch::PlannedFilter> filters;

private:
    qint32 keyBase;
};

FilterCondition cond(Field field, quint64 value)
{
    return FilterCondition::make(field, value);
}

FilterCondition serverCondition(const KillSwitch::FilterInput& in)
{
    if (in.server.protocol() == QAbstractSocket::IPv6Protocol)
        return FilterCondition::v6(v6Bytes(in.server), 128);
    return FilterCondition::v4(in.server.toIPv4Address(), 0xFFFFFFFFu);
}

// Opens the server's port for both UDP (17) and TCP (6), with ids 7 to 10 for an IPv4 server and
// 21 to 24 for an IPv6 one.
void planServer(Planner& p, const KillSwitch::FilterInput& in)
{
    const bool v6 = in.server.protocol() == QAbstractSocket::IPv6Protocol;
    const FilterCondition server = serverCondition(in);
    const FilterCondition port = cond(Field::RemotePort, in.serverPort);
    if (v6) {
        p.permitPair(21, "permit server endpoint v6 out", "permit server endpoint v6 in", true,
                     {cond(Field::IpProtocol, 17), server, port});
        p.permitPair(23, "permit server endpoint tcp v6 out", "permit server endpoint tcp v6 in", true,
                     {cond(Field::IpProtocol, 6), server, port});
    } else {
        p.permitPair(7, "permit server endpoint v4 out", "permit server endpoint v4 in", false,
                     {cond(Field::IpProtocol, 17), server, port});
        p.permitPair(9, "permit server endpoint tcp v4 out", "permit server endpoint tcp v4 in", false,
                     {cond(Field::IpProtocol, 6), server, port});
    }
    if (!in.allowIpsec) return;
    // IPv4 takes ids 25 to 28 and IPv6 29 to 32; the IPIP pairs below start at 33 and 35. ESP and
    // IPIP have no ports, so they match on protocol and server address alone.
    const quint32 shift = v6 ? 4 : 0;
    p.permitPair(25 + shift, "permit IKE NAT-T out", "permit IKE NAT-T in", v6,
                 {cond(Field::IpProtocol, 17), server, cond(Field::RemotePort, 4500)});
    p.permitPair(27 + shift, "permit ESP out", "permit ESP in", v6, {cond(Field::IpProtocol, 50), server});
    p.permitPair(v6 ? 35 : 33, "permit IKE IPIP out", "permit IKE IPIP in", v6,
                 {cond(Field::IpProtocol, v6 ? 41 : 4), server});
}

void planDnsExceptions(Planner& p, const KillSwitch::FilterInput& in)
{
    // The id follows the position in the list, so a skipped entry leaves a gap instead of shifting
    // the ids after it.
    for (qsizetype i = 0; i < in.dnsExceptions.size(); ++i) {
        QHostAddress address;
        if (!KillSwitch::parseHostAddress(in.dnsExceptions[i], &address) ||
            address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        // No protocol or port condition: everything to and from the address is permitted, not just
        // name queries.
        p.permitPair(kDnsExceptionBase + 2 * quint32(i), "permit dns exception out",
                     "permit dns exception in", false,
                     {FilterCondition::v4(address.toIPv4Address(), 0xFFFFFFFFu)});
    }
}

// Site exceptions of one family. They follow the DNS blocks, so a resolver
// inside an excepted range is still not asked outside the tunnel.
void planSiteExceptions(Planner& p, const KillSwitch::FilterInput& in, bool v6Family)
{
    // Runs over the whole list once per family. An entry belongs to one family, so using its
    // position for the id cannot clash between the two runs.
    for (qsizetype i = 0; i < in.siteExceptions.size(); ++i) {
        FilterCondition condition;
        bool v6 = false;
        if (!siteCondition(in.siteExceptions[i], &condition, &v6) || v6 != v6Family) continue;
        p.permitPair(kSiteExceptionBase + 2 * quint32(i),
                     v6 ? "permit site exception v6 out" : "permit site exception out",
                     v6 ? "permit site exception v6 in" : "permit site exception in", v6, {condition});
    }
}

// Name queries (53, and 853 for DNS over TLS or QUIC) that no earlier permit
// took, that is to anything but the tunnel, the server and the DNS exceptions.
// At permit weight: their place in the order puts them after those permits.
void planDnsBlocks(Planner& p, const KillSwitch::FilterInput& in, bool v6)
{
    if (in.siteIncludeMode) return; // names resolve outside the tunnel then
    const FilterLayer layer = v6 ? FilterLayer::ConnectV6 : FilterLayer::ConnectV4;
    const quint32 base = v6 ? KillSwitch::kDnsBlockV6 : KillSwitch::kDnsBlockV4;
    const char* names[2][4] = {{"block dns udp v4 out", "block dns tcp v4 out", "block dns-over-tls v4 out",
                                "block dns-over-quic v4 out"},
                               {"block dns udp v6 out", "block dns tcp v6 out", "block dns-over-tls v6 out",
                                "block dns-over-quic v6 out"}};
    const quint64 protocols[4] = {17, 6, 6, 17};
    const quint64 ports[4] = {53, 53, 853, 853};
    for (int i = 0; i < 4; ++i)
        p.add(base + quint32(i), names[v6][i], layer, FilterAction::Block,
              {cond(Field::IpProtocol, protocols[i]), cond(Field::RemotePort, ports[i])});
    // add() gave them kBlockWeight. Counting back from the end reaches exactly the four just
    // appended, so nothing may be added in between.
    for (int i = 1; i <= 4; ++i)
        p.filters[p.filters.size() - i].spec.weight = KillSwitch::kPermitWeight;
}

} // namespace

// Keys differ only in their first 32 bits: offset 7 gives 6F3A0107, offset 65536 gives 6F3B0100.
// The key base itself, with no id added, is the sublayer's offset, so no filter may use id 0.
QUuid KillSwitch::objectKey(quint32 offset)
{
    return QUuid(0x6F3A0100u + offset, 0x8C2D, 0x4E9B, 0xA7, 0xF1, 0x5D, 0x3E, 0x9C, 0x42, 0x08, 0xB6);
}

bool KillSwitch::parseHostAddress(const QString& text, QHostAddress* address)
{
    OrvoPlatform::SocketAddress a;
    if (!OrvoPlatform::SocketAddress::parse(text, &a)) return false;
    if (a.isV4()) {
        *address = QHostAddress(quint32(a.bytes[0]) << 24 | quint32(a.bytes[1]) << 16 | a.bytes[2] << 8 |
                                a.bytes[3]);
        return true;
    }
    Q_IPV6ADDR raw;
    std::copy(a.bytes.begin(), a.bytes.end(), raw.c);
    *address = QHostAddress(raw);
    return true;
}

// Depends on `in` alone. The order counts: within a family the general permits come first, then
// the DNS blocks, the site exceptions and last the block-all filters, so a new permit belongs
// ahead of the blocks it has to get past.
QList<KillSwitch::PlannedFilter> KillSwitch::planFilters(const FilterInput& in)
{
    Planner p(in.keyBase);
    const FilterCondition loopback = cond(Field::InterfaceType, kLoopbackType);
    const FilterCondition tunnel = cond(Field::LocalInterface, in.tunnelLuid);
    p.permitPair(1, "permit loopback v4 out", "permit loopback v4 in", false, {loopback});
    p.permitPair(3, "permit tunnel v4 out", "permit tunnel v4 in", false, {tunnel});
    p.permitPair(5, "permit dhcp v4 out", "permit dhcp v4 in", false,
                 {cond(Field::IpProtocol, 17), cond(Field::LocalPort, 68), cond(Field::RemotePort, 67)});
    planServer(p, in);
    planDnsExceptions(p, in);
    planDnsBlocks(p, in, false);
    planSiteExceptions(p, in, false);
    // These two have no conditions, so they match whatever their layer sees. In site include mode
    // they are left out, and traffic that matches no filter is not blocked by this plan.
    if (!in.siteIncludeMode) {
        p.add(11, "block all v4 out", FilterLayer::ConnectV4, FilterAction::Block);
        p.add(12, "block all v4 in", FilterLayer::RecvAcceptV4, FilterAction::Block);
    }
    p.permitPair(13, "permit loopback v6 out", "permit loopback v6 in", true, {loopback});
    // IPv6 finds its neighbours and routers through ICMPv6, so blocking it would break even the
    // path to an IPv6 server.
    p.permitPair(15, "permit icmpv6 out", "permit icmpv6 in", true, {cond(Field::IpProtocol, 58)});
    p.permitPair(19, "permit tunnel v6 out", "permit tunnel v6 in", true, {tunnel});
    planDnsBlocks(p, in, true);
    planSiteExceptions(p, in, true);
    if (!in.siteIncludeMode) {
        p.add(17, "block all v6 out", FilterLayer::ConnectV6, FilterAction::Block);
        p.add(18, "block all v6 in", FilterLayer::RecvAcceptV6, FilterAction::Block);
    }
    return p.filters;
}

void KillSwitch::logLine(const QString& line) const
{
    if (log) log(line);
}

bool KillSwitch::engage(quint64 luid, const QHostAddress& server, quint16 port, const QStringList& dns,
                        QString* error, const QStringList& siteExceptions, bool siteIncludeMode,
                        bool allowIpsec)
{
    // An engaged switch ignores the new arguments and still reports success; use change() for
    // another tunnel or mode.
    if (engineHandle) return true;
    dnsExceptions = dns;
    if (siteIncludeMode)
        logLine(QStringLiteral("kill-switch RELAXED (site include mode): no block-all filters"));
    tunnelLuid = luid;
    tunnelLuidCondition = luid;
    serverIsV6 = server.protocol() == QAbstractSocket::IPv6Protocol;
    serverV4 = serverIsV6 ? 0 : server.toIPv4Address();
    serverV6 = serverIsV6 ? v6Bytes(server) : std::array<quint8, 16>{};
    serverPort = port;
    filterCount = 0;
    const FilterInput input{keyBase, luid, server, port, dns, siteExceptions, siteIncludeMode, allowIpsec};
    // Whichever step fails has already dropped the session, so engage() can be called again.
    if (!openSession(error) || !fillSession(input, error)) return false;
    // Recorded only after the commit, because swapFilters() deletes exactly the filters planned
    // from it.
    engaged = input;
    logLine(engagedLine());
    return true;
}

bool KillSwitch::change(quint64 luid, bool siteIncludeMode, QString* error)
{
    if (!engineHandle) {
        if (error) *error = QStringLiteral("kill-switch not engaged");
        return false;
    }
    if (engaged.tunnelLuid == luid && engaged.siteIncludeMode == siteIncludeMode) return true;
    FilterInput next = engaged;
    next.tunnelLuid = luid;
    next.siteIncludeMode = siteIncludeMode;
    // swapFilters() counts from zero and may stop halfway. Its abort leaves the old filters in
    // force, so the old count and `engaged` remain right.
    const quint32 countBefore = filterCount;
    if (!swapFilters(next, error)) {
        filterCount = countBefore;
        return false;
    }
    engaged = next;
    tunnelLuid = tunnelLuidCondition = luid;
    logLine(QStringLiteral("kill-switch changed: %1 filters, tunnel interface %2%3")
                .arg(filterCount)
                .arg(luid)
                .arg(siteIncludeMode ? QStringLiteral(", no block-all filters") : QString()));
    return true;
}

// Every filter of the current set out and every one of the next in, in one
// transaction; filters keep their keys, so the same ids come back.
bool KillSwitch::swapFilters(const FilterInput& next, QString* error)
{
    if (const quint32 rc = engineHandle->beginTransaction(); rc != 0) {
        if (error) *error = QStringLiteral("FwpmTransactionBegin failed (0x%1)").arg(hex8(rc));
        return false;
    }
    // Deletion has to come first: the engine refuses a second filter with a key in use. A single
    // failed delete gives up the whole swap.
    for (const PlannedFilter& f : planFilters(engaged)) {
        if (const quint32 rc = engineHandle->deleteFilter(f.spec.key); rc != 0) {
            engineHandle->abort();
            if (error)
                *error = QStringLiteral("FwpmFilterDeleteByKey(%1) failed (0x%2)").arg(f.spec.name, hex8(rc));
            return false;
        }
    }
    filterCount = 0;
    QString failure;
    for (const PlannedFilter& f : planFilters(next)) {
        if (!addFilter(f.spec, &failure)) {
            engineHandle->abort();
            if (error) *error = failure;
            return false;
        }
    }
    if (const quint32 rc = engineHandle->commit(); rc != 0) {
        engineHandle->abort();
        if (error) *error = QStringLiteral("FwpmTransactionCommit failed (0x%1)").arg(hex8(rc));
        return false;
    }
    return true;
}

// On success a transaction is left open for fillSession() to commit or abort. On failure the
// handle is dropped, so a later engage() does not take it for an engaged switch.
bool KillSwitch::openSession(QString* error)
{
    engineHandle = engineFactory();
    if (const quint32 rc = engineHandle->open(); rc != 0) {
        engineHandle.reset();
        if (error) *error = QStringLiteral("FwpmEngineOpen failed (0x%1)").arg(hex8(rc));
        return false;
    }
    if (const quint32 rc = engineHandle->beginTransaction(); rc != 0) {
        engineHandle->close();
        engineHandle.reset();
        if (error) *error = QStringLiteral("FwpmTransactionBegin failed (0x%1)").arg(hex8(rc));
        return false;
    }
    return true;
}

void KillSwitch::failSession()
{
    engineHandle->abort();
    engineHandle->close();
    engineHandle.reset();
}

bool KillSwitch::fillSession(const FilterInput& input, QString* error)
{
    const QUuid key = objectKey(quint32(keyBase));
    // Clears a sublayer left under this key, which would make the add below fail. The result is
    // ignored because there is usually none to delete.
    engineHandle->deleteSublayer(key);
    if (const quint32 rc =
            engineHandle->addSublayer({key, QStringLiteral("ORVO-KillSwitch-Sublayer"), kSublayerWeight});
        rc != 0) {
        failSession();
        if (error) *error = QStringLiteral("FwpmSubLayerAdd failed (0x%1)").arg(hex8(rc));
        return false;
    }
    sublayerKey = key;
    bool ok = true;
    QString failure;
    for (const PlannedFilter& f : planFilters(input)) {
        // After the first failure the rest are passed over, so `failure` names the filter that
        // failed first.
        if (ok) ok = addFilter(f.spec, &failure);
    }
    if (!ok) {
        failSession();
        if (error) *error = failure.isEmpty() ? QStringLiteral("kill-switch ruleset incomplete") : failure;
        return false;
    }
    if (const quint32 rc = engineHandle->commit(); rc != 0) {
        failSession();
        if (error) *error = QStringLiteral("FwpmTransactionCommit failed (0x%1)").arg(hex8(rc));
        return false;
    }
    return true;
}

// Counts accepted filters but leaves the transaction alone, so the caller must abort on failure.
bool KillSwitch::addFilter(const FilterSpec& filter, QString* error)
{
    if (!engineHandle) return false;
    const quint32 rc = engineHandle->addFilter(filter);
    if (rc != 0) {
        if (error) *error = QStringLiteral("FwpmFilterAdd(%1) failed (0x%2)").arg(filter.name, hex8(rc));
        return false;
    }
    ++filterCount;
    return true;
}

QString KillSwitch::engagedLine() const
{
    Q_IPV6ADDR raw;
    for (int i = 0; i < 16; ++i)
        raw[i] = serverV6[i];
    const QString address = serverIsV6 ? QHostAddress(raw).toString() : QHostAddress(serverV4).toString();
    const QString dns = dnsExceptions.isEmpty()
                            ? QString()
                            : QStringLiteral(", dns exceptions: ") + dnsExceptions.join(QLatin1Char(','));
    // The family and the DNS text go into one arg() call, so a percent sign in the DNS text is not
    // taken for a placeholder.
    return QStringLiteral("kill-switch engaged: %1 filters, endpoint %2:%3 (%4)%5")
        .arg(filterCount)
        .arg(address)
        .arg(serverPort)
        .arg(serverIsV6 ? "v6" : "v4", dns);
}

void KillSwitch::disengage()
{
    if (!engineHandle) return;
    // The filters go with the session; none is deleted by key. The count is kept until the line
    // below has logged it.
    engineHandle->close();
    engineHandle.reset();
    logLine(QStringLiteral("kill-switch disengaged (%1 filters removed)").arg(filterCount));
    filterCount = 0;
}
