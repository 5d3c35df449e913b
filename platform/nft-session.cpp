#include "platform/nft-session.h"

#include "platform/error-codes.h"
#include "platform/netlink-links.h"
#include "platform/win32-error.h"

#include <QHostAddress>

#include <algorithm>

#include <nftables/libnftables.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/socket.h>

namespace OrvoPlatform {

namespace {

constexpr quint64 kLoopbackInterfaceType = 24;

// libnftables reports kernel refusals as strerror() texts in its error buffer.
quint32 hresultFromNftError(const QString& text)
{
    for (int err : {EEXIST, ENOENT, EPERM, EACCES, EBUSY, ENOMEM, ENOBUFS, EOPNOTSUPP}) {
        if (!text.contains(QString::fromLocal8Bit(std::strerror(err)))) continue;
        if (err == EEXIST) return OrvoError::FwpAlreadyExists;
        if (err == ENOENT) return OrvoError::FwpNotFound;
        return OrvoError::hresultFromWin32(win32FromErrno(err));
    }
    return OrvoError::InvalidArgHr;
}

bool isOutbound(FilterLayer layer)
{
    return layer == FilterLayer::ConnectV4 || layer == FilterLayer::ConnectV6;
}

bool isV6(FilterLayer layer)
{
    return layer == FilterLayer::ConnectV6 || layer == FilterLayer::RecvAcceptV6;
}

int prefixFromMask(quint32 mask)
{
    int bits = 0;
    while (bits < 32 && (mask & (0x80000000u >> bits)))
        ++bits;
    const quint32 rebuilt = bits == 0 ? 0 : 0xFFFFFFFFu << (32 - bits);
    return rebuilt == mask ? bits : -1;
}

QString v4Text(quint32 address, quint32 mask, bool* ok)
{
    const int bits = prefixFromMask(mask);
    *ok = bits >= 0;
    return QStringLiteral("%1/%2").arg(QHostAddress(address & mask).toString()).arg(bits);
}

QString v6Text(const std::array<quint8, 16>& bytes, int prefix, bool* ok)
{
    *ok = prefix >= 0 && prefix <= 128;
    Q_IPV6ADDR raw;
    for (int i = 0; i < 16; ++i) {
        const int keep = qBound(0, prefix - i * 8, 8);
        raw[i] = keep == 0 ? 0 : quint8(bytes[i] & (0xFF << (8 - keep)));
    }
    return QStringLiteral("%1/%2").arg(QHostAddress(raw).toString()).arg(prefix);
}

// The match text of one condition; empty when the engine cannot express it.
QString conditionText(const FilterCondition& c, bool out, QString* setKey, QString* element)
{
    using F = FilterCondition::Field;
    const QString dir = out ? QStringLiteral("daddr") : QStringLiteral("saddr");
    bool ok = true;
    switch (c.field) {
    case F::InterfaceType:
        if (c.value != kLoopbackInterfaceType) return {};
        return out ? QStringLiteral("meta oiftype loopback") : QStringLiteral("meta iiftype loopback");
    case F::LocalInterface:
        return QStringLiteral("meta %1 %2")
            .arg(out ? "oif" : "iif")
            .arg(NftSession::interfaceIndexFromLuid(c.value));
    case F::IpProtocol:
        return QStringLiteral("meta l4proto %1").arg(quint8(c.value));
    case F::LocalPort:
        return QStringLiteral("th %1 %2").arg(out ? "sport" : "dport").arg(quint16(c.value));
    case F::RemotePort:
        return QStringLiteral("th %1 %2").arg(out ? "dport" : "sport").arg(quint16(c.value));
    case F::RemoteAddressV4:
        *setKey = QStringLiteral("ip ") + dir;
        *element = v4Text(c.v4Address, c.v4Mask, &ok);
        return ok ? *setKey + QLatin1Char(' ') + *element : QString();
    case F::RemoteAddressV6:
        *setKey = QStringLiteral("ip6 ") + dir;
        *element = v6Text(c.v6Address, c.v6PrefixLength, &ok);
        return ok ? *setKey + QLatin1Char(' ') + *element : QString();
    }
    return {};
}

// libnftables opens its netlink socket without close-on-exec. A program
// started while a session is open would inherit it and keep the owner table
// (and so the kill switch) alive after the session closes. See netlink(7).
void closeNetfilterSocketsOnExec()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        int domain = 0, protocol = 0;
        socklen_t len = sizeof domain;
        if (fd <= 2 || ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 || domain != AF_NETLINK)
            continue;
        len = sizeof protocol;
        if (::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &len) != 0 || protocol != NETLINK_NETFILTER)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}

QString hex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString quoted(QString text)
{
    text.remove(QLatin1Char('"'));
    return QLatin1Char('"') + text.left(120) + QLatin1Char('"');
}

} // namespace

NftSession::~NftSession()
{
    close();
}

QString NftSession::tableName(const QUuid& key)
{
    return QStringLiteral("orvo_%1").arg(key.data1, 8, 16, QLatin1Char('0'));
}

quint32 NftSession::interfaceIndexFromLuid(quint64 luid)
{
    // An adapter that is gone (or LUID 0) matches nothing: index 0 is never a link.
    quint32 index = 0;
    return NetlinkLinks::luidToIndex(luid, &index) == 0 ? index : 0;
}

quint32 NftSession::run(const QString& commands, QString* detail, QString* output)
{
    const QByteArray text = commands.toUtf8();
    const int rc = nft_run_cmd_from_buffer(context, text.constData());
    const QString error = QString::fromUtf8(nft_ctx_get_error_buffer(context));
    if (detail) *detail = error;
    if (output) *output = QString::fromUtf8(nft_ctx_get_output_buffer(context));
    return rc == 0 ? 0 : hresultFromNftError(error);
}

Result NftSession::open()
{
    if (context) return 0;
    context = nft_ctx_new(NFT_CTX_DEFAULT);
    if (!context) return OrvoError::OutOfMemoryHr;
    nft_ctx_buffer_output(context);
    nft_ctx_buffer_error(context);
    // Listing needs the same right as changing filters: fail at open as WFP does.
    QString tables;
    const quint32 rc = run(QStringLiteral("list tables inet"), nullptr, &tables);
    if (rc != 0) {
        close();
        return rc;
    }
    knownTables.clear();
    for (const QString& line : tables.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        knownTables << line.section(QLatin1Char(' '), 2, 2);
    // Before the table exists, so no child can ever hold its socket.
    closeNetfilterSocketsOnExec();
    return 0;
}

Result NftSession::beginTransaction()
{
    if (!context) return OrvoError::InvalidHandleHr;
    if (inTransaction) return OrvoError::FwpTxnInProgress;
    inTransaction = true;
    return 0;
}

Result NftSession::deleteSublayer(const QUuid& key)
{
    if (!context) return OrvoError::InvalidHandleHr;
    const QString table = tableName(key);
    // A failing netlink batch costs tens of milliseconds: ask only when the table is there.
    if (!knownTables.contains(table)) return OrvoError::FwpNotFound;
    const quint32 rc = run(QStringLiteral("delete table inet %1").arg(table));
    if (rc != 0) return rc;
    knownTables.removeAll(table);
    if (haveCommitted && tableName(committedSublayer.key) == table) {
        haveCommitted = false;
        committedRules.clear();
    }
    return 0;
}

Result NftSession::addSublayer(const SublayerSpec& sublayer)
{
    if (!context) return OrvoError::InvalidHandleHr;
    if (!inTransaction) return OrvoError::FwpNoTxnInProgress;
    if (havePendingSublayer || haveCommitted) return OrvoError::FwpAlreadyExists;
    // Another live session holds the table; the kernel would only say EPERM at commit.
    if (knownTables.contains(tableName(sublayer.key))) return OrvoError::FwpAlreadyExists;
    pendingSublayer = sublayer;
    havePendingSublayer = true;
    return 0;
}

Result NftSession::addFilter(const FilterSpec& filter)
{
    if (!context) return OrvoError::InvalidHandleHr;
    if (!inTransaction) return OrvoError::FwpNoTxnInProgress;
    if (!havePendingSublayer && !haveCommitted) return OrvoError::FwpSublayerNotFound;
    Rule rule;
    rule.key = filter.key;
    rule.outbound = isOutbound(filter.layer);
    rule.weight = filter.weight;
    QStringList parts{isV6(filter.layer) ? QStringLiteral("meta nfproto ipv6")
                                         : QStringLiteral("meta nfproto ipv4")};
    QString setKey, element;
    for (const FilterCondition& c : filter.conditions) {
        const QString text = conditionText(c, rule.outbound, &setKey, &element);
        if (text.isEmpty()) return OrvoError::InvalidArgHr;
        parts << text;
    }
    if (filter.conditions.size() == 1 && !setKey.isEmpty()) {
        rule.setKey = setKey;
        rule.setElement = element;
    }
    rule.match = parts.join(QLatin1Char(' '));
    rule.verdict = filter.action == FilterAction::Permit ? QStringLiteral("accept") : QStringLiteral("drop");
    rule.comment = filter.name;
    pendingRules << rule;
    return 0;
}

Result NftSession::deleteFilter(const QUuid& key)
{
    if (!context) return OrvoError::InvalidHandleHr;
    if (!inTransaction) return OrvoError::FwpNoTxnInProgress;
    const bool committed = std::any_of(committedRules.begin(), committedRules.end(),
                                       [&key](const Rule& r) { return r.key == key; });
    if (!committed || pendingDeletes.contains(key)) return OrvoError::FwpNotFound;
    pendingDeletes << key;
    return 0;
}

// Rules of one chain, heaviest first; lone address matches of one weight and
// verdict share one set, so long exception lists stay a few rules.
QStringList NftSession::chainLines(const QString& table, QList<Rule> rules, bool outbound)
{
    QList<Rule> mine;
    for (const Rule& r : rules)
        if (r.outbound == outbound) mine << r;
    std::stable_sort(mine.begin(), mine.end(),
                     [](const Rule& a, const Rule& b) { return a.weight > b.weight; });
    // Within a run of one weight and one verdict the order cannot change the
    // outcome, so lone address matches of a kind are brought together.
    for (qsizetype i = 0; i < mine.size();) {
        qsizetype j = i + 1;
        while (j < mine.size() && mine[j].weight == mine[i].weight && mine[j].verdict == mine[i].verdict)
            ++j;
        std::stable_sort(mine.begin() + i, mine.begin() + j,
                         [](const Rule& a, const Rule& b) { return a.setKey < b.setKey; });
        i = j;
    }
    const QString chain = outbound ? QStringLiteral("connect") : QStringLiteral("recv");
    const QString head = QStringLiteral("add rule inet %1 %2 ").arg(table, chain);
    // A permit goes through the chain that marks the flow as this session's.
    const auto verdict = [](const Rule& r) {
        return r.verdict == QLatin1String("accept") ? QStringLiteral("jump permit") : r.verdict;
    };
    QStringList lines;
    for (qsizetype i = 0; i < mine.size();) {
        qsizetype j = i + 1;
        while (!mine[i].setKey.isEmpty() && j < mine.size() && mine[j].setKey == mine[i].setKey &&
               mine[j].verdict == mine[i].verdict && mine[j].weight == mine[i].weight)
            ++j;
        if (j - i == 1) {
            lines << head + mine[i].match + QLatin1Char(' ') + verdict(mine[i]) +
                         QStringLiteral(" comment ") + quoted(mine[i].comment);
        } else {
            QStringList elements;
            for (qsizetype k = i; k < j; ++k)
                elements << mine[k].setElement;
            lines << head + mine[i].setKey + QStringLiteral(" { ") + elements.join(QStringLiteral(", ")) +
                         QStringLiteral(" } ") + verdict(mine[i]) + QStringLiteral(" comment ") +
                         quoted(QStringLiteral("%1 and %2 more").arg(mine[i].comment).arg(j - i - 1));
        }
        i = j;
    }
    return lines;
}

QString NftSession::batchText(const SublayerSpec& sublayer, const QList<Rule>& rules, bool create)
{
    const QString table = tableName(sublayer.key);
    const quint32 mark = flowMark(sublayer.key);
    const QString flowIsOurs = QStringLiteral("ct mark & %1 != 0").arg(hex(mark));
    QStringList lines;
    if (create) {
        lines << QStringLiteral("create table inet %1 { flags owner; comment %2; }")
                     .arg(table, quoted(sublayer.name))
              << QStringLiteral(
                     "add chain inet %1 connect { type filter hook output priority 0; policy accept; }")
                     .arg(table)
              << QStringLiteral(
                     "add chain inet %1 recv { type filter hook input priority 0; policy accept; }")
                     .arg(table)
              // Every flow a filter lets through carries this session's mark, so its
              // answers pass. Reading the mark of a packet without a tracked flow
              // (neighbour discovery, untracked or invalid packets) would end the
              // rule, so only tracked ones are marked; all are accepted.
              << QStringLiteral("add chain inet %1 permit").arg(table)
              << QStringLiteral(
                     "add rule inet %1 permit ct state new,established,related ct mark set ct mark | %2")
                     .arg(table, hex(mark))
              << QStringLiteral("add rule inet %1 permit accept").arg(table);
    } else {
        lines << QStringLiteral("flush chain inet %1 connect").arg(table)
              << QStringLiteral("flush chain inet %1 recv").arg(table);
    }
    // Answers of flows a filter of this session let through belong to that flow, as
    // with WFP's ALE layers. Only the answer direction of a flow this session marked
    // is taken on trust: a flow begun before the session, by either side, or let
    // through by another session, meets the filters again with its next packet.
    lines << QStringLiteral(
                 "add rule inet %1 connect ct state established,related ct direction reply %2 accept")
                 .arg(table, flowIsOurs)
          << QStringLiteral("add rule inet %1 recv ct state established,related ct direction reply %2 accept")
                 .arg(table, flowIsOurs)
          << QStringLiteral("add rule inet %1 connect meta mark %2 jump permit comment \"service sockets\"")
                 .arg(table, hex(kPermitSocketMark))
          << QStringLiteral(
                 "add rule inet %1 connect meta mark & %2 == %2 jump permit comment \"split tunnel bypass\"")
                 .arg(table, hex(kSplitBypassMark));
    lines << chainLines(table, rules, true) << chainLines(table, rules, false);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

quint32 NftSession::flowMark(const QUuid& key)
{
    // Our sublayer keys differ in Data1 by their key base (0x10000 steps), so
    // each session of ours gets a bit of its own.
    return 1u << (16 + ((key.data1 >> 16) & 0xF));
}

Result NftSession::commit()
{
    if (!context) return OrvoError::InvalidHandleHr;
    if (!inTransaction) return OrvoError::FwpNoTxnInProgress;
    quint32 rc = 0;
    if (havePendingSublayer) {
        rc = run(batchText(pendingSublayer, pendingRules, true));
        if (rc == 0) {
            haveCommitted = true;
            committedSublayer = pendingSublayer;
            committedRules = pendingRules;
            knownTables << tableName(pendingSublayer.key);
        }
    } else if (haveCommitted && (!pendingRules.isEmpty() || !pendingDeletes.isEmpty())) {
        QList<Rule> next = committedRules;
        next.removeIf([this](const Rule& r) { return pendingDeletes.contains(r.key); });
        next << pendingRules;
        rc = run(batchText(committedSublayer, next, false));
        if (rc == 0) committedRules = next;
    }
    abort();
    return rc;
}

void NftSession::abort()
{
    inTransaction = false;
    havePendingSublayer = false;
    pendingRules.clear();
    pendingDeletes.clear();
}

void NftSession::close()
{
    abort();
    haveCommitted = false;
    committedRules.clear();
    if (!context) return;
    nft_ctx_free(context);
    context = nullptr;
}

} // namespace OrvoPlatform
