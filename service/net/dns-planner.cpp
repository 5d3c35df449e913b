/*
 * Turns a DNS plan into an ordered list of NRPT rules without touching the system, and runs slow
 * work under a time limit. The two name checks act as filters: a tunnel DNS that is no address
 * yields no rules at all, while a bad secondary server, site or suffix is just left out.
 */
#include "service/net/dns-planner.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

namespace {

void addLocalDnsRule(QList<NrptRule>& rules, const DnsPlan& plan, const QString& ns, const QString& label)
{
    // The first rule for a namespace wins, so a site listed twice gives one rule; the comparison
    // is case-sensitive.
    for (const NrptRule& r : rules)
        if (r.namespaceName == ns) return;
    rules.append(
        {ns, plan.localDns, QStringLiteral("%1 %2 -> the local DNS").arg(kNrptCommentPrefix, label)});
}

} // namespace

bool isIpLiteral(const QString& text)
{
    // 45 characters is the longest text form of an IPv6 address, one with an IPv4 tail.
    if (text.isEmpty() || text.size() > 45) return false;
    const bool colon = text.contains(QLatin1Char(':'));
    int dots = 0, digits = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            ++digits;
        } else if (u == '.') {
            ++dots;
        } else if (!colon || !(u == ':' || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) {
            return false;
        }
    }
    return colon || (dots == 3 && digits >= 4);
}

bool isDnsName(const QString& text)
{
    if (text.isEmpty() || text.size() > 253 || isIpLiteral(text)) return false;
    for (const QStringView label : QStringView(text).split(QLatin1Char('.'))) {
        // A trailing dot leaves an empty last label, so "example.com." is refused.
        if (label.isEmpty() || label.size() > 63) return false;
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                            u == '-' || u == '_';
            if (!ok) return false;
        }
    }
    return true;
}

QString joinWideList(const QStringList& items)
{
    return items.join(QStringLiteral(", "));
}

QList<NrptRule> buildNrptRules(const DnsPlan& plan)
{
    QList<NrptRule> rules;
    if (!isIpLiteral(plan.tunnelDns) || plan.sitesMode == 2) return rules;
    QStringList servers{plan.tunnelDns};
    if (isIpLiteral(plan.secondaryDns)) servers << plan.secondaryDns;
    rules.append({QStringLiteral("."), servers,
                  QStringLiteral("%1 all names -> the tunnel DNS").arg(kNrptCommentPrefix)});
    if (plan.killSwitch || plan.localDns.isEmpty()) return rules;
    if (plan.sitesMode == 1) {
        for (const QString& name : plan.siteNames)
            if (isDnsName(name)) addLocalDnsRule(rules, plan, name, QStringLiteral("site ") + name);
    }
    for (const QString& suffix : plan.localSuffixes)
        if (isDnsName(suffix))
            addLocalDnsRule(rules, plan, QStringLiteral(".") + suffix,
                            QStringLiteral("local domain ") + suffix);
    return rules;
}

bool runWithTimeLimit(std::function<void()> task, int limitMs)
{
    // Shared with the thread, which may outlive this call; for the same reason the task must own
    // what it uses and not refer to the caller's locals.
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([task, done] {
            try {
                task();
            } catch (...) {
                // A failing task only leaves its results unset.
            }
            done->store(true, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        task();
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    while (!done->load(std::memory_order_acquire) && clock.elapsed() < limitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The acquire pairs with the thread's release: after true the caller can read what the task
    // wrote, after false the task may still be writing.
    return done->load(std::memory_order_acquire);
}
