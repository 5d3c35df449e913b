// The quality page's probe of every server: 1000 servers, 100 of them
// unreachable, measured as the page measures them (measureServersLatency, up
// to kServerProbesAtOnce at once), beside the same probes one server at a time
// over a proportional sample (100 servers, 10 unreachable), scaled by ten.
// Everything runs in a private network namespace (root): the reachable
// servers are loopback addresses 127.0.x.y, the unreachable ones a
// documentation prefix routed to a peer namespace that forwards nothing, so
// their probes time out rather than fail at once. Every other ten servers are
// Xray ones with a port, whose failed echo is followed by a TCP attempt, as on
// the page; the others are measured by ICMP alone. With `tcp` every server
// has a port, as a subscription's Xray servers do.
//   bench-server-probes [rounds] [tcp]
#include "bench/bench-median.h"
#include "gui/monitoring/latency-measure.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <vector>

using OrvoTest::NetLab;

namespace {

constexpr int kServers = 1000;
constexpr int kUnreachable = 100;
constexpr int kSample = 100; // the reference's share: a tenth, scaled by ten
constexpr double kGoalMs = 15000;
constexpr char kLostPrefix[] = "203.0.113.0/24";

// Every tenth server unreachable, spread over the list as a provider's would be.
QList<ServerProbeTarget> targets(int count, bool allTcp)
{
    QList<ServerProbeTarget> list;
    for (int i = 0; i < count; ++i) {
        ServerProbeTarget target;
        target.path = QStringLiteral("server-%1.json").arg(i);
        target.host = i % 10 == 9 ? QStringLiteral("203.0.113.%1").arg(1 + i / 10 % 250)
                                  : QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250);
        target.udp = !allTcp && i / 10 % 2 == 0; // alternating in tens: the unreachable ones too
        target.port = target.udp ? 0 : 443;
        list << target;
    }
    return list;
}

// What the page did before: one server after another, the same probes.
int measureOneAtATime(const ServerProbeTarget& target)
{
    int ms = icmpPing(target.host);
    if (ms < 0 && !target.udp && target.port > 0) ms = tcpPing(target.host, target.port);
    return ms < 0 ? -1 : ms;
}

struct Run
{
    double ms = -1;
    int answered = 0;
    int silent = 0;
};

Run runOurs(const QList<ServerProbeTarget>& list)
{
    std::atomic<int> reports{0};
    QElapsedTimer clock;
    clock.start();
    const QMap<QString, int> results =
        measureServersLatency(list, [&reports](const QString&, int) { ++reports; });
    Run run;
    run.ms = clock.nsecsElapsed() / 1e6;
    for (const int ms : results)
        ms >= 0 ? ++run.answered : ++run.silent;
    if (reports != list.size()) run.ms = -1;
    return run;
}

Run runReference(const QList<ServerProbeTarget>& list)
{
    QElapsedTimer clock;
    clock.start();
    Run run;
    for (const ServerProbeTarget& target : list)
        measureOneAtATime(target) >= 0 ? ++run.answered : ++run.silent;
    run.ms = clock.nsecsElapsed() / 1e6;
    return run;
}

// The lost prefix goes to the peer, which forwards nothing and answers nothing.
bool startLab(NetLab& lab, QString* why)
{
    if (!OrvoTest::enterPrivateNetworkNamespace(why) || !lab.start(why, false)) return false;
    if (lab.runInPeer({"sysctl", "-qw", "net.ipv4.ip_forward=0"}) != 0 ||
        NetLab::run({"ip", "route", "add", kLostPrefix, "via", NetLab::kPeer4}) != 0) {
        *why = QStringLiteral("cannot route %1 to the peer").arg(kLostPrefix);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const bool allTcp = argc > 2 && qstrcmp(argv[2], "tcp") == 0;
    QString why;
    NetLab lab;
    if (!startLab(lab, &why)) {
        std::fprintf(stderr, "bench-server-probes: %s\n", qPrintable(why));
        return 1;
    }
    const QList<ServerProbeTarget> all = targets(kServers, allTcp);
    const QList<ServerProbeTarget> sample = targets(kSample, allTcp);
    std::vector<double> ours, reference;
    bool counted = true;
    for (int round = 0; round < rounds; ++round) {
        const Run o = runOurs(all);
        const Run r = runReference(sample);
        counted = counted && o.silent == kUnreachable && r.silent == kSample / 10;
        std::printf("  round %d: %d servers at once %.0f ms (%d answered, %d silent); %d one at a time %.0f "
                    "ms (%d answered, %d silent)\n",
                    round + 1, kServers, o.ms, o.answered, o.silent, kSample, r.ms, r.answered, r.silent);
        if (o.ms >= 0) ours.push_back(o.ms);
        reference.push_back(r.ms * (kServers / kSample));
    }
    const double a = benchMedian(ours), b = benchMedian(reference);
    std::printf("probing %d servers, %d unreachable (%s), median of %d rounds:\n", kServers, kUnreachable,
                allTcp ? "all with a TCP port" : "half of them with a TCP port", rounds);
    std::printf("  up to %d at once: %.1f s\n", kServerProbesAtOnce, a / 1000);
    std::printf("  one at a time: %.1f s (%d servers, %d unreachable, scaled x%d)\n", b / 1000, kSample,
                kSample / 10, kServers / kSample);
    std::printf("  ratio %.3f; goal %.0f s: %.2f of it\n", b > 0 ? a / b : 0.0, kGoalMs / 1000, a / kGoalMs);
    if (!counted) std::fprintf(stderr, "bench-server-probes: the servers did not answer as set up\n");
    return a > 0 && counted ? 0 : 1;
}
