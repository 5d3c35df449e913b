// What the servers page shows of each saved server, in the order it shows
// them, and the texts of the server card's subtitle. Pure functions over the
// store and the last all-servers latency probe, so the page only draws.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

class ServerStore;

// No probe result for a server (inside the page's rules).
inline constexpr int kNoLatency = -2;

struct ServerListRow
{
    QString path;
    QString name;
    QString subtitle; // the protocol titles, then the address
    bool isCurrent = false;
    int latency = kNoLatency; // ms, negative when the server did not answer
    int order = -1;           // place in the store's list, -1 for the place handed over
};

// What a list row shows of one server file, worked out from its profile once
// per version of the file (the catalogue keeps it beside the profile).
struct ServerSummary
{
    QString ownName;         // explicitServerName: empty when the list numbers it
    QString subtitle;        // the protocol titles, then the address
    bool hasAddress = false; // without one an unnamed server is "ORVO"
};
// Pure, callable on any thread: a refresh's worker sums up what it wrote.
ServerSummary serverSummary(const QJsonObject& profile);

// The page's sort weight: the latency when measured, 1000000 for a server
// that did not answer (-1), 500000 without a result or for any other value.
int latencyWeight(const QHash<QString, int>& latencies, const QString& path);
// The same for one row's latency (kNoLatency without a result).
int latencyWeightOf(int latency);

// One row per listed server file, fastest first; equal weights keep the list order.
QList<ServerListRow> serverListRows(const ServerStore& store, const QHash<QString, int>& latencies,
                                    const QString& currentPath);

// The installed protocols' titles in the fixed order, joined by " · ".
QString serverProtocolTitles(const QJsonObject& profile);
// The host, or "user · host" for a server set up over SSH.
QString serverAddressText(const QJsonObject& profile);
// The server card's line: "—" without a host, the host, or "host · user".
QString serverCardSubtitleText(const QJsonObject& profile);
// The SSH address the setup page is filled with: the host alone on the
// default port (below 1 or 22), else "host:port"; empty without a host.
QString sshAddressText(const QJsonObject& profile);

// The latency label: its text (empty for no label) and its #RRGGBB colour,
// the same in both themes.
struct LatencyLook
{
    QString text;
    QString colour;
};
LatencyLook latencyLook(int latency);

// The failover chain's order of two server files: the store's preference
// weights, then the list order.
bool serverOrderLess(const ServerStore& store, const QHash<QString, int>& latencies, const QString& a,
                     const QString& b);
