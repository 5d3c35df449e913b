// The measurements behind the three latency probes. They block the calling
// worker thread, touch no shared state and never report an error: a target
// that cannot be measured gives -1.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// One server of the all-servers probe, copied into the task.
struct ServerProbeTarget
{
    QString path; // server file, the key of the result map
    QString host;
    bool udp = false; // measured by ICMP alone
    int port = 0;     // TCP fallback port, 0 for none
};

// One health service of the service probe.
struct ServiceProbeTarget
{
    QString host;
    int port = 0;
};

// What the current-server probe measures for a profile: the host (empty: no
// run) and the TCP fallback port, which only Xray profiles other than
// Hysteria 2 have; everything else is measured by ICMP alone.
struct CurrentServerTarget
{
    QString host;
    int port = 0;
};

// xrayServerAddress when set, else serverIpv4AddrIn.
QString probeHost(const QJsonObject& profile);
CurrentServerTarget currentServerTarget(const QJsonObject& profile);
ServerProbeTarget serverProbeTarget(const QString& path, const QJsonObject& profile);

inline constexpr int kIcmpTimeoutMs = 1000;
inline constexpr int kTcpConnectTimeoutMs = 3000;

// Round trip of one ICMP echo in ms; -1 for a host that is no IPv4 literal
// (nothing is sent then), no reply within 1000 ms or any failure.
int icmpPing(const QString& host);
// Time to establish a TCP connection in ms (name resolution included), aborted
// at once; -1 for a port outside 1..65535, a refusal or no connection in 3000 ms.
int tcpPing(const QString& host, int port);

// Current server: ICMP, ICMP again, then TCP when `port` > 0.
int measureLatency(const QString& host, int port);
inline constexpr int kServerProbesAtOnce = 32;

// One server's result of the all-servers probe.
struct ServerLatency
{
    QString path;
    int ms = -1;
};

// Told each server's result as it is measured, on the measuring thread.
using ServerLatencyReport = std::function<void(const QString& path, int ms)>;

// Every server once: ICMP, then TCP for a non-UDP target with a port; up to
// kServerProbesAtOnce servers are measured at the same time. `report`, when
// set, hears each result as it comes, from the pool's threads at once.
QMap<QString, int> measureServersLatency(const QList<ServerProbeTarget>& targets,
                                         const ServerLatencyReport& report = {});
// Every service by TCP, one result per target in target order.
QList<int> measureServicesLatency(const QList<ServiceProbeTarget>& targets);
