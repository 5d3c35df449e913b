// RouteManager's adapter DNS and its DNS policy through NRPT rules.
#include "service/net/dns-planner.h"

#include "platform/adapter-dns-table.h"
#include "platform/netlink-links.h"
#include "platform/system-dns.h"
#include "service/net/nrpt-client.h"
#include "service/net/route-manager.h"

#include <QUrl>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The limit for a whole batch of rules or a whole removal, not for one rule.
constexpr int kWmiLimitMs = 3000;

// Filled by the worker thread and shared with the caller, who may read it only once
// runWithTimeLimit has returned true.
struct ApplyResult
{
    int applied = 0;
    int stale = 0;
    QString error;
};

DnsPlan makePlan(const RouteManager::DnsPolicyInput& input, const RouteManager& manager)
{
    DnsPlan plan;
    plan.tunnelDns = input.tunnelDns.trimmed();
    plan.secondaryDns = input.secondaryDns.trimmed();
    plan.sitesMode = input.sitesMode;
    // toAce returns an empty string for a name it cannot convert, and buildNrptRules then drops
    // that entry because isDnsName refuses it.
    for (const QString& site : input.sites)
        plan.siteNames << QString::fromLatin1(QUrl::toAce(site.trimmed()));
    plan.killSwitch = input.killSwitch;
    plan.localDns = manager.localDns();
    plan.localSuffixes = manager.localSuffixes();
    return plan;
}

void applyNrptRules(const QList<NrptRule>& rules, const std::shared_ptr<ApplyResult>& result)
{
    NrptClient client;
    // Sweeping by prefix first keeps a repeated apply from piling up duplicates.
    result->stale = client.removeRulesWithPrefix(QString::fromLatin1(kNrptCommentPrefix)).removed;
    for (const NrptRule& rule : rules) {
        QString error;
        if (client.addRule({rule.namespaceName}, rule.nameServers, rule.comment, &error))
            ++result->applied;
        else if (result->error.isEmpty())
            result->error = rule.namespaceName + QStringLiteral(": ") + error;
    }
}

// Sweeps up to three times, with 150 ms pauses, until a pass succeeds with nothing left. Each pass
// overwrites the result, so the caller sees the counts of the last one.
void removeNrptRules(const std::shared_ptr<orvo::nrpt::Sweep>& result)
{
    for (int pass = 0; pass < 3; ++pass) {
        *result = NrptClient().removeRulesWithPrefix(QString::fromLatin1(kNrptCommentPrefix));
        if (result->ok && result->left == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

} // namespace

bool RouteManager::setAdapterDns(NetLuid tunnel, const QString& primary, const QString& secondary,
                                 QString* error)
{
    // Without a primary server the adapter keeps its settings, even if a secondary is given.
    if (primary.isEmpty()) return true;
    quint32 index = 0;
    if (const int rc = OrvoPlatform::NetlinkLinks::luidToIndex(tunnel, &index)) {
        if (error) *error = QStringLiteral("ConvertInterfaceLuidToGuid failed (error %1)").arg(rc);
        return false;
    }
    const QString servers = secondary.isEmpty() ? primary : primary + QLatin1Char(',') + secondary;
    if (const int rc = OrvoPlatform::AdapterDnsTable::instance().setNameServers(tunnel, servers)) {
        if (error) *error = QStringLiteral("SetInterfaceDnsSettings failed (error %1)").arg(rc);
        return false;
    }
    emitLog(QStringLiteral("adapter DNS set: %1").arg(primary) +
            (secondary.isEmpty() ? QString() : QStringLiteral(", %1").arg(secondary)));
    return true;
}

// True means that every rule was added or that none was needed. After false some rules may be in
// place, so removeDnsPolicy still has work to do.
bool RouteManager::applyDnsPolicy(const DnsPolicyInput& input)
{
    const DnsPlan plan = makePlan(input, *this);
    const QList<NrptRule> rules = buildNrptRules(plan);
    if (rules.isEmpty()) {
        const QString reason =
            plan.sitesMode == 2 ? QStringLiteral("only-sites mode keeps the local resolver")
            : !plan.tunnelDns.isEmpty()
                ? QStringLiteral("the tunnel DNS «%1» is not an address").arg(plan.tunnelDns)
                : QStringLiteral("no tunnel DNS");
        emitLog(QStringLiteral("DNS policy: none (%1)").arg(reason));
        return true;
    }
    // Set before the worker starts, because an apply that times out or fails halfway can still
    // leave rules, and removeDnsPolicy does nothing without this flag.
    policyApplied = true;
    auto result = std::make_shared<ApplyResult>();
    // `rules` and `result` are captured by value, so the worker can go on with them after the time
    // limit, when this call has returned.
    if (!runWithTimeLimit([rules, result] { applyNrptRules(rules, result); }, kWmiLimitMs)) {
        emitLog(QStringLiteral("warning: DNS policy not confirmed within %1 ms - WMI did not answer")
                    .arg(kWmiLimitMs));
        return false;
    }
    if (result->applied != rules.size()) {
        emitLog(QStringLiteral("warning: DNS policy %1 of %2 rule(s) applied - %3")
                    .arg(result->applied)
                    .arg(rules.size())
                    .arg(result->error));
        return false;
    }
    QString line = QStringLiteral("DNS policy applied: all names -> %1 (%2 rule(s))")
                       .arg(joinWideList(rules.first().nameServers))
                       .arg(rules.size());
    // The rules after the first all point to the local DNS, so the servers of the last one stand
    // for the group.
    if (rules.size() > 1)
        line += QStringLiteral("; %1 site/local name(s) -> %2")
                    .arg(rules.size() - 1)
                    .arg(joinWideList(rules.last().nameServers));
    if (result->stale > 0)
        line += QStringLiteral("; %1 stale rule(s) from an unclean end removed").arg(result->stale);
    emitLog(line);
    // Flushed only after the rules are in, so that answers cached under the old servers do not
    // live on under the new policy. A failed flush of the system caches is logged, but the policy
    // still counts as applied.
    OrvoPlatform::AdapterDnsTable::instance().flushResolverCache();
    if (const OrvoPlatform::Result rc = OrvoPlatform::SystemDns::flushCaches(); !rc.ok())
        emitLog(QStringLiteral("warning: resolver cache not flushed - %1").arg(rc.text()));
    else
        emitLog(QStringLiteral("resolver cache flushed"));
    return true;
}

// Does nothing until applyDnsPolicy has got as far as starting its worker. The outcome goes to the
// log alone, and a successful sweep that found no rules logs nothing.
void RouteManager::removeDnsPolicy()
{
    if (!policyApplied) return;
    auto result = std::make_shared<orvo::nrpt::Sweep>();
    // On a timeout the worker may still be writing `result`, so that branch reports the limit and
    // leaves the counts unread.
    if (!runWithTimeLimit([result] { removeNrptRules(result); }, kWmiLimitMs)) {
        emitLog(QStringLiteral(
                    "warning: DNS policy removal not confirmed within %1 ms - the service sweeps after the "
                    "tunnel is gone")
                    .arg(kWmiLimitMs));
    } else if (!result->ok) {
        emitLog(QStringLiteral("warning: DNS policy not removed - %1").arg(result->error));
    } else if (result->left > 0) {
        emitLog(QStringLiteral("warning: DNS policy: %1 rule(s) still present").arg(result->left));
    } else if (result->removed > 0) {
        emitLog(QStringLiteral("DNS policy removed (%1 rule(s))").arg(result->removed));
    }
}
