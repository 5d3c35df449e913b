/*
 * Measures latency by ICMP echo and falls back to a timed TCP connect where the target allows it.
 * Profiles are first reduced to plain targets, which the blocking measuring functions then work
 * through: one server with a retry, many servers in parallel, or the services in turn.
 */
#include "gui/monitoring/latency-measure.h"

#include "gui/profiles/protocol-catalogue.h"
#include "platform/icmp-echo.h"
#include "platform/socket-address.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThreadPool>

namespace {

// 18 characters, their terminating zero and zero padding: 32 bytes in all.
QByteArray echoPayload()
{
    QByteArray payload("orvo-latency-probe");
    payload.resize(32, '\0');
    return payload;
}

int portOf(const QJsonObject& profile)
{
    // A missing or non-numeric port reads as 0, which turns the TCP fallback off.
    return profile.value(QLatin1String("xrayServerPort")).toInt(0);
}

} // namespace

QString probeHost(const QJsonObject& profile)
{
    const QString xray = profile.value(QLatin1String("xrayServerAddress")).toString();
    return xray.isEmpty() ? profile.value(QLatin1String("serverIpv4AddrIn")).toString() : xray;
}

CurrentServerTarget currentServerTarget(const QJsonObject& profile)
{
    const bool tcpFallback =
        protocolOf(profile) == QLatin1String("xray") &&
        profile.value(QLatin1String("xrayProtocol")).toString() != QLatin1String("hysteria");
    return {probeHost(profile), tcpFallback ? portOf(profile) : 0};
}

ServerProbeTarget serverProbeTarget(const QString& path, const QJsonObject& profile)
{
    // The port is kept even for UDP profiles; the udp flag is what bars TCP for them.
    return {path, probeHost(profile), isUdpProfile(profile), portOf(profile)};
}

int icmpPing(const QString& host)
{
    OrvoPlatform::SocketAddress address;
    if (!OrvoPlatform::SocketAddress::parseV4(host, &address)) return -1;
    quint32 roundTrip = 0;
    if (OrvoPlatform::IcmpEcho::echo(address, echoPayload(), kIcmpTimeoutMs, &roundTrip) != 0) return -1;
    // A reply timed slightly over the limit still counts, as 1000 ms.
    return int(qMin<quint32>(roundTrip, quint32(kIcmpTimeoutMs)));
}

int tcpPing(const QString& host, int port)
{
    // Checked before the narrowing cast below, where 65537 would become port 1.
    if (port < 1 || port > 65535) return -1;
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(host, quint16(port));
    const bool connected = socket.waitForConnected(kTcpConnectTimeoutMs);
    const qint64 elapsed = clock.elapsed();
    socket.abort();
    // A connection that succeeds late is also a failure, so no result exceeds 3000.
    if (!connected || elapsed > kTcpConnectTimeoutMs) return -1;
    return int(elapsed);
}

int measureLatency(const QString& host, int port)
{
    int ms = icmpPing(host);
    // One lost packet should not decide the result. With a silent host the whole sequence can take
    // about 1000 + 1000 + 3000 ms.
    if (ms < 0) ms = icmpPing(host);
    if (ms < 0 && port > 0) ms = tcpPing(host, port);
    return ms < 0 ? -1 : ms;
}

QMap<QString, int> measureServersLatency(const QList<ServerProbeTarget>& targets,
                                         const ServerLatencyReport& report)
{
    // Each probe mostly waits for a reply: a private pool lets several wait at
    // once without taking the global pool's threads.
    QThreadPool pool;
    pool.setMaxThreadCount(kServerProbesAtOnce);
    const auto measure = [&report](const ServerProbeTarget& target) {
        int ms = -1;
        if (!target.host.isEmpty()) {
            ms = icmpPing(target.host);
            if (ms < 0 && !target.udp && target.port > 0) ms = tcpPing(target.host, target.port);
        }
        if (ms < 0) ms = -1;
        if (report) report(target.path, ms);
        return ms;
    };
    // Plain pool tasks, each writing its own slot: Qt's map would load the
    // QtConcurrent library into every start of the window for this one loop.
    QList<int> results(targets.size(), -1);
    // Taken once before the tasks start, so no task touches the list object itself; the list must
    // not be resized while they run.
    int* const out = results.data();
    for (qsizetype i = 0; i < targets.size(); ++i)
        pool.start([&measure, &targets, out, i] { out[i] = measure(targets[i]); });
    // The tasks hold references to locals of this function, so it must not go on before all have
    // finished.
    pool.waitForDone();
    QMap<QString, int> result;
    for (qsizetype i = 0; i < targets.size(); ++i)
        result.insert(targets[i].path, results[i]);
    return result;
}

QList<int> measureServicesLatency(const QList<ServiceProbeTarget>& targets)
{
    QList<int> result;
    result.reserve(targets.size());
    // One after another: eight services that all time out take about 24 s.
    for (const ServiceProbeTarget& target : targets)
        result.append(tcpPing(target.host, target.port));
    return result;
}
