// The filter engine behind the kill switch, shaped like a dynamic WFP session:
// open, one transaction holding a sublayer and its filters, commit or abort,
// close. Everything a session added disappears when it is closed or its
// process ends. Results are WFP-style HRESULTs (0 success).
#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>

namespace OrvoPlatform {

// Sockets carrying this mark (SO_MARK) are let out by every kill-switch session.
inline constexpr quint32 kPermitSocketMark = 0x4f52564f;
// Packets that split tunnelling by application sends past the tunnel carry
// this bit; every kill-switch session lets them out.
inline constexpr quint32 kSplitBypassMark = 0x80000000u;

// FWPM_LAYER_ALE_AUTH_CONNECT_* (outbound) and FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_* (inbound).
enum class FilterLayer
{
    ConnectV4,
    RecvAcceptV4,
    ConnectV6,
    RecvAcceptV6,
};

enum class FilterAction : quint32
{
    Block = 0x1001,  // FWP_ACTION_BLOCK
    Permit = 0x1002, // FWP_ACTION_PERMIT
};

// One FWP_MATCH_EQUAL condition. Ports and protocol are host order; addresses
// are host order with a mask (IPv4) or 16 network-order bytes with a prefix (IPv6).
struct FilterCondition
{
    enum class Field
    {
        InterfaceType,   // FWP_UINT32: 24 is software loopback
        LocalInterface,  // FWP_UINT64: interface LUID
        IpProtocol,      // FWP_UINT8
        LocalPort,       // FWP_UINT16
        RemotePort,      // FWP_UINT16
        RemoteAddressV4, // FWP_V4_ADDR_MASK
        RemoteAddressV6, // FWP_V6_ADDR_MASK
    };

    Field field = Field::IpProtocol;
    quint64 value = 0;
    quint32 v4Address = 0;
    quint32 v4Mask = 0;
    std::array<quint8, 16> v6Address{};
    quint8 v6PrefixLength = 0;

    static FilterCondition make(Field field, quint64 value);
    static FilterCondition v4(quint32 address, quint32 mask);
    static FilterCondition v6(const std::array<quint8, 16>& address, quint8 prefixLength);
    bool operator==(const FilterCondition&) const = default;
};

struct FilterSpec
{
    QUuid key;
    QString name;
    FilterLayer layer = FilterLayer::ConnectV4;
    quint8 weight = 0;
    FilterAction action = FilterAction::Block;
    QList<FilterCondition> conditions; // all must match; empty matches everything
    bool operator==(const FilterSpec&) const = default;
};

struct SublayerSpec
{
    QUuid key;
    QString name;
    quint16 weight = 0;
};

class FilterEngine
{
public:
    virtual ~FilterEngine() = default;

    // FwpmEngineOpen with a dynamic session.
    virtual Result open() = 0;
    // FwpmTransactionBegin: later adds take effect together at commit.
    virtual Result beginTransaction() = 0;
    // FwpmSubLayerDeleteByKey: FwpNotFound when there is none.
    virtual Result deleteSublayer(const QUuid& key) = 0;
    // FwpmSubLayerAdd inside the open transaction.
    virtual Result addSublayer(const SublayerSpec& sublayer) = 0;
    // FwpmFilterAdd into the transaction's sublayer (or, in a later
    // transaction, the session's committed one); weight orders evaluation
    // (higher first), an unsupported condition gives E_INVALIDARG.
    virtual Result addFilter(const FilterSpec& filter) = 0;
    // FwpmFilterDeleteByKey inside the open transaction: the committed filter
    // goes at commit, together with the adds; FwpNotFound when there is none.
    virtual Result deleteFilter(const QUuid& key) = 0;
    // FwpmTransactionCommit: the sublayer and its filters appear at once or not at all.
    virtual Result commit() = 0;
    // FwpmTransactionAbort: drops everything added since begin.
    virtual void abort() = 0;
    // FwpmEngineClose: removes everything the session committed.
    virtual void close() = 0;

    // The engine of this machine (nftables).
    static std::unique_ptr<FilterEngine> create();
};

} // namespace OrvoPlatform
