/*
 * Turns stored profiles into the texts, weights and order that server lists show. serverSummary()
 * does the work that depends on the profile alone; serverListRows() joins those summaries with the
 * latency map and the current path. The titles come from the installed protocols first and fall
 * back to what an imported profile's keys reveal. Nothing here keeps state between calls.
 */
#include "gui/profiles/server-list-rows.h"

#include "gui/base/health-bands.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/server-store.h"

#include <algorithm>

namespace {

// A server without a result sorts ahead of one known not to answer, and a measured one ahead of
// both while its latency is below 500000 ms.
constexpr int kUnreachableWeight = 1000000;
constexpr int kNoResultWeight = 500000;

const QString kDot = QStringLiteral(" \u00B7 ");

// A missing key and a value that is not a string both read as empty.
QString text(const QJsonObject& profile, const char* key)
{
    return profile.value(QLatin1String(key)).toString();
}

// An imported profile lacks the install marks of a server set up here, yet
// says what it is: a link's Xray kind (a VLESS link without Reality is read
// as TLS), or WireGuard keys with or without OWG's.
QString importedProtocolTitle(const QJsonObject& profile)
{
    // The Xray keys are tested first, so they decide the title even when the profile also has a
    // private key.
    if (!text(profile, "xrayUuid").isEmpty() || !text(profile, "xrayProtocol").isEmpty()) {
        const QString name = xrayDisplayName(profile);
        return name == QLatin1String("VLESS") ? name + kDot + QStringLiteral("TLS") : name;
    }
    if (text(profile, "privateKey").isEmpty()) return {};
    // The presence of the key decides, whatever its value.
    return protoTitle(profile.contains(QLatin1String("Jc")) ? QStringLiteral("awg")
                                                            : QStringLiteral("wireguard"));
}

} // namespace

int latencyWeight(const QHash<QString, int>& latencies, const QString& path)
{
    return latencyWeightOf(latencies.value(path, kNoLatency));
}

int latencyWeightOf(int latency)
{
    if (latency >= 0) return latency;
    return latency == -1 ? kUnreachableWeight : kNoResultWeight;
}

ServerSummary serverSummary(const QJsonObject& profile)
{
    const QString titles = serverProtocolTitles(profile);
    // The separator is added only after titles, so a profile without any shows the address alone.
    return {explicitServerName(profile),
            titles + (titles.isEmpty() ? QString() : kDot) + serverAddressText(profile),
            !text(profile, "serverIpv4AddrIn").isEmpty()};
}

QList<ServerListRow> serverListRows(const ServerStore& store, const QHash<QString, int>& latencies,
                                    const QString& currentPath)
{
    // Each file looked up once, its summary kept by the catalogue, the
    // numbered names in one pass: the list may hold thousands.
    QList<ServerSummary> summaries;
    QStringList paths = store.serverFiles(&summaries);
    // Remembers each path's place before the sort below. Summaries stay in the store's order, so
    // this is the only way back from a sorted path to its summary.
    QHash<QString, int> order;
    order.reserve(paths.size());
    QStringList ownNames;
    ownNames.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        order.insert(paths.at(i), i);
        ownNames << summaries.at(i).ownName;
    }
    // Must run before the sort, while paths and ownNames still match index by index.
    const QHash<QString, QString> numbered = ServerStore::fallbackServerNames(paths, ownNames);
    // Without results all weights would be equal and the sort would change nothing.
    if (!latencies.isEmpty()) {
        // Stability keeps the list order among equal weights. Latencies 80, -1, none and 30 come
        // out as 30, 80, none, -1.
        std::stable_sort(paths.begin(), paths.end(), [&latencies](const QString& a, const QString& b) {
            return latencyWeight(latencies, a) < latencyWeight(latencies, b);
        });
    }
    QList<ServerListRow> rows;
    rows.reserve(paths.size());
    for (const QString& path : std::as_const(paths)) {
        const int at = order.value(path);
        const ServerSummary& summary = summaries.at(at);
        ServerListRow row;
        row.path = path;
        // Own name first, then the fixed name for a server without an address, and the numbered
        // name last.
        if (!summary.ownName.isEmpty())
            row.name = summary.ownName;
        else if (!summary.hasAddress)
            row.name = QStringLiteral("ORVO");
        else
            row.name = numbered.value(path);
        row.subtitle = summary.subtitle;
        row.isCurrent = path == currentPath;
        row.latency = latencies.value(path, kNoLatency);
        // The place in the store's list, not in the sorted result: the model's SortRole uses it to
        // break ties when latencies change later.
        row.order = at;
        rows << row;
    }
    return rows;
}

QString serverProtocolTitles(const QJsonObject& profile)
{
    static const char* const order[] = {"awg", "wireguard", "xray", "openvpn", "ipsec"};
    QStringList titles;
    for (const char* id : order) {
        const QString name = QString::fromLatin1(id);
        // Several protocols can be installed at once; each adds its title, and the array above
        // fixes their order.
        if (!isProtocolInstalled(profile, name)) continue;
        titles << (name == QLatin1String("xray") ? xrayDisplayName(profile) : protoTitle(name));
    }
    // The imported reading is only a fallback; one installed protocol is enough to skip it.
    if (titles.isEmpty()) return importedProtocolTitle(profile);
    return titles.join(kDot);
}

QString serverAddressText(const QJsonObject& profile)
{
    const QString host = text(profile, "serverIpv4AddrIn");
    const QString user = text(profile, "sshUser");
    return user.isEmpty() ? host : user + kDot + host;
}

QString serverCardSubtitleText(const QJsonObject& profile)
{
    const QString host = text(profile, "serverIpv4AddrIn");
    const QString user = text(profile, "sshUser");
    if (host.isEmpty()) return QStringLiteral("\u2014");
    return user.isEmpty() ? host : QStringLiteral("%1 \u00B7 %2").arg(host, user);
}

QString sshAddressText(const QJsonObject& profile)
{
    const QString host = text(profile, "serverIpv4AddrIn");
    const QJsonValue value = profile.value(QLatin1String("sshPort"));
    // The port may be stored as text or as a number. Text that is no number becomes 0 and so gives
    // the host alone; "2222" and 2222 both give "host:2222".
    const int port = value.isString() ? value.toString().toInt() : value.toInt();
    if (host.isEmpty() || port < 1 || port == 22) return host;
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

LatencyLook latencyLook(int latency)
{
    // Must come before the test below, since kNoLatency is negative too and would otherwise show
    // as offline.
    if (latency == kNoLatency) return {};
    if (latency < 0) return {t("offline", "офлайн"), QLatin1String(HealthBands::kBad)};
    return {QStringLiteral("%1 ms").arg(latency), QLatin1String(HealthBands::latencyBand(latency))};
}

bool serverOrderLess(const ServerStore& store, const QHash<QString, int>& latencies, const QString& a,
                     const QString& b)
{
    const int wa = store.serverPreferenceKey(a, latencies);
    const int wb = store.serverPreferenceKey(b, latencies);
    // The file list is fetched only to break a tie. Two equal places give false, as a strict
    // ordering requires.
    if (wa != wb) return wa < wb;
    const QStringList files = store.serverFiles();
    return files.indexOf(a) < files.indexOf(b);
}
