// The filter engine on nftables (libnftables, see libnftables(3) and nft(8)).
// The engine handle is a libnftables context whose netlink socket stays open
// while the session is open; its table is created with "flags owner" on that
// socket, so the kernel deletes it when the socket closes or the process dies,
// as WFP does with a dynamic session. One transaction is one netlink batch.
#pragma once

#include "platform/filter-engine.h"
#include "platform/result.h"

#include <QStringList>

struct nft_ctx;

namespace OrvoPlatform {

class NftSession : public FilterEngine
{
public:
    NftSession() = default;
    NftSession(const NftSession&) = delete;
    NftSession& operator=(const NftSession&) = delete;
    ~NftSession() override;

    // Opens the context and checks that the caller may change filters
    // (E_ACCESSDENIED otherwise). The tables that exist are noted here, so
    // later steps never send a command that is bound to fail.
    Result open() override;
    // FWP_E_TXN_IN_PROGRESS when one is open, E_HANDLE before open.
    Result beginTransaction() override;
    // Deletes the table of `key` at once (outside the transaction); a table
    // held by another live session cannot be deleted. FwpNotFound, without
    // asking the kernel, when the table was not there at open.
    Result deleteSublayer(const QUuid& key) override;
    // The table "orvo_<Data1 in hex>" with an output-hook chain "connect" and
    // an input-hook chain "recv"; created at commit. One per session.
    // FwpAlreadyExists when the table exists (another session holds it).
    Result addSublayer(const SublayerSpec& sublayer) override;
    // One rule in the chain of the filter's direction; inbound filters match
    // the remote address and port as source. E_INVALIDARG for a condition
    // this engine cannot express (an interface type other than loopback, a
    // non-contiguous mask).
    Result addFilter(const FilterSpec& filter) override;
    Result deleteFilter(const QUuid& key) override;
    // The first commit creates the table; a later one replaces the chains'
    // rules in the same batch, so packets meet the old rule set or the new
    // one, never a mix or none.
    Result commit() override;
    void abort() override;
    void close() override;

    // "orvo_6f3a0100": the table that stands for the sublayer `key`.
    static QString tableName(const QUuid& key);
    // The interface index a LUID stands for; 0 when no such interface exists.
    static quint32 interfaceIndexFromLuid(quint64 luid);
    // The conntrack mark bit that the session of `key` sets on every flow one of
    // its filters lets through; answers of other flows get no pass from it.
    static quint32 flowMark(const QUuid& key);

private:
    struct Rule
    {
        QUuid key;
        bool outbound = true;
        quint8 weight = 0;
        QString match;
        QString verdict;
        QString comment;
        QString setKey; // non-empty when the rule is a lone address match that may join a set
        QString setElement;
    };

    quint32 run(const QString& commands, QString* detail = nullptr, QString* output = nullptr);
    // The whole rule set of the session's table; `create` makes the table, else
    // the chains are emptied first.
    static QString batchText(const SublayerSpec& sublayer, const QList<Rule>& rules, bool create);
    static QStringList chainLines(const QString& table, QList<Rule> rules, bool outbound);

    nft_ctx* context = nullptr;
    bool inTransaction = false;
    SublayerSpec pendingSublayer;
    bool havePendingSublayer = false;
    QList<Rule> pendingRules;
    QList<QUuid> pendingDeletes;
    // The table this session committed, and its rules.
    bool haveCommitted = false;
    SublayerSpec committedSublayer;
    QList<Rule> committedRules;
    // Names of the inet tables: those listed at open, with this session's own changes.
    QStringList knownTables;
};

// libnftables opens its netlink socket without close-on-exec. A program started
// while a session or an owner table is open would inherit it and keep the
// table (and so the kill switch) alive after its owner closes it; this marks
// every netfilter netlink socket of the process close-on-exec. See netlink(7).
void closeNetfilterSocketsOnExec();

} // namespace OrvoPlatform
