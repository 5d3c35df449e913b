// TCP throughput through the tunnel (iperf3) with our backend as the client,
// beside wireguard-go as the client in the same run, both against one
// wireguard-go server in a private two-host lab. Needs root, wireguard-go, wg
// and iperf3. Prints both medians and our ratios: throughput, the client's CPU
// time per GB carried (our whole process against the wireguard-go process),
// and the round trip of a ping through the tunnel while iperf3 saturates it.
// Ours runs three times a round: with the tunnel device's offloads (TSO in,
// GRO out) and crypto worker threads lent to the pump while they pay, the
// same with all crypto on the pump thread, and with the offloads refused, one
// packet per read and write.
// Usage: bench-awg-throughput [seconds per run, 5] [rounds, 3]
#include "bench/bench-median.h"
#include "bench/bench-process.h"
#include "service/wg/awg-backend.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

namespace {

constexpr const char* kReferenceTunnel = "198.51.100.3";

struct Figures
{
    double bps = 0;
    double cpuPerGb = 0; // client CPU seconds per 10^9 bytes carried
    double pingMs = 0;   // mean round trip under load
};

// One iperf3 run with a ping beside it from `source`, the client's CPU measured over it.
Figures iperf(const QString& source, qint64 clientPid, int seconds)
{
    const double cpuBefore = benchCpuSeconds(clientPid);
    QStringList args{"-c", WgServerLab::kServerTunnel, "-t", QString::number(seconds), "-J"};
    if (!source.isEmpty()) args << "-B" << source;
    QProcess client;
    client.start("iperf3", args);
    client.waitForStarted();
    QThread::msleep(1000); // past the slow start
    QStringList ping{"ping", "-q", "-c", QString::number(std::max(3, (seconds - 2) * 5)), "-i", "0.2"};
    if (!source.isEmpty()) ping << "-I" << source;
    const QByteArray pinged = NetLab::output(ping << WgServerLab::kServerTunnel);
    client.waitForFinished(seconds * 1000 + 20000);
    const double cpu = benchCpuSeconds(clientPid) - cpuBefore;
    Figures f;
    const QJsonObject end =
        QJsonDocument::fromJson(client.readAllStandardOutput()).object().value("end").toObject();
    const QJsonObject received = end.value("sum_received").toObject();
    f.bps = received.value("bits_per_second").toDouble();
    const double bytes = received.value("bytes").toDouble();
    f.cpuPerGb = bytes > 0 ? cpu / (bytes / 1e9) : 0;
    // "rtt min/avg/max/mdev = a/b/c/d ms"
    const int at = pinged.indexOf(" = ");
    if (at > 0) f.pingMs = pinged.mid(at + 3).split('/').value(1).toDouble();
    return f;
}

Figures runOurs(const WgServerLab& server, int seconds, bool tunOffloads, bool cryptoWorkers = true)
{
    AwgBackend::Setup setup;
    if (!cryptoWorkers) setup.cryptoThreads = 0;
    setup.adapter = [tunOffloads] {
        auto a = std::make_unique<WintunAdapter>();
        if (!tunOffloads) a->refuseOffloads();
        return a;
    };
    AwgBackend backend(setup);
    bool up = false;
    QObject::connect(&backend, &VpnBackend::connected, [&] { up = true; });
    backend.activate(server.clientProfile());
    if (!benchWaitFor([&] { return up; }, 5000)) {
        std::fprintf(stderr, "our backend did not connect:\n%s\n", qPrintable(backend.logs()));
        return {};
    }
    const Figures f = iperf(QString(), QCoreApplication::applicationPid(), seconds);
    backend.deactivate();
    return f;
}

Figures runReference(WgServerLab& server, int seconds)
{
    const QString name = QStringLiteral("wgc%1").arg(QCoreApplication::applicationPid() % 100000);
    const QString key = WgServerLab::generateKey();
    server.lab.runInPeer({"wg", "set", server.interfaceName, "peer", WgServerLab::publicKey(key),
                          "allowed-ips", QString(kReferenceTunnel) + "/32"});
    QString why;
    std::unique_ptr<QProcess> client(WgServerLab::startWireguardGo(QString(), name, &why));
    if (!client) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return {};
    }
    const QString endpoint = QStringLiteral("%1:%2").arg(NetLab::kPeer4).arg(WgServerLab::kPort);
    WgServerLab::setInterface(QString(), name, key,
                              {"peer", server.serverPublicKey, "endpoint", endpoint, "allowed-ips",
                               QString(WgServerLab::kServerTunnel) + "/32"});
    NetLab::run({"ip", "addr", "add", QString(kReferenceTunnel) + "/32", "dev", name});
    NetLab::run({"ip", "link", "set", name, "up"});
    NetLab::run({"ip", "route", "add", QString(WgServerLab::kServerTunnel) + "/32", "dev", name});
    const Figures f = iperf(kReferenceTunnel, client->processId(), seconds);
    client->kill();
    client->waitForFinished(5000);
    QFile::remove(QStringLiteral("/var/run/wireguard/%1.sock").arg(name));
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir root;
    OrvoTest::isolateFolders(root);
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) {
        std::fprintf(stderr, "bench-awg-throughput: %s\n", qPrintable(why));
        return 1;
    }
    WgServerLab server;
    if (!server.start(&why)) {
        std::fprintf(stderr, "bench-awg-throughput: %s\n", qPrintable(why));
        return 1;
    }
    std::unique_ptr<QProcess> iperfServer(server.lab.startInPeer({"iperf3", "-s"}));
    QThread::msleep(300);

    // Alternate rounds so both clients see the same load on a shared machine.
    QList<double> ours, reference, oursCpu, referenceCpu, oursPing, referencePing, plain, plainCpu, plainPing;
    QList<double> single, singleCpu, singlePing;
    for (int round = 0; round < rounds; ++round) {
        const Figures o = runOurs(server, seconds, true), p = runOurs(server, seconds, false),
                      r = runReference(server, seconds), q = runOurs(server, seconds, true, false);
        ours << o.bps, oursCpu << o.cpuPerGb, oursPing << o.pingMs;
        single << q.bps, singleCpu << q.cpuPerGb, singlePing << q.pingMs;
        plain << p.bps, plainCpu << p.cpuPerGb, plainPing << p.pingMs;
        reference << r.bps, referenceCpu << r.cpuPerGb, referencePing << r.pingMs;
        std::printf(
            "  round %d: orvo %.1f Mbit/s %.1f CPU s/GB ping %.2f ms; without tun offloads %.1f Mbit/s "
            "%.1f CPU s/GB ping %.2f ms; crypto on the pump alone %.1f Mbit/s %.1f CPU s/GB ping %.2f ms; "
            "wireguard-go %.1f Mbit/s %.1f CPU s/GB ping %.2f ms\n",
            round + 1, o.bps / 1e6, o.cpuPerGb, o.pingMs, p.bps / 1e6, p.cpuPerGb, p.pingMs, q.bps / 1e6,
            q.cpuPerGb, q.pingMs, r.bps / 1e6, r.cpuPerGb, r.pingMs);
    }
    iperfServer->kill();
    iperfServer->waitForFinished(5000);

    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const double a = benchMedian(ours), b = benchMedian(reference);
    const double ca = benchMedian(oursCpu), cb = benchMedian(referenceCpu);
    const double pa = benchMedian(oursPing), pb = benchMedian(referencePing);
    std::printf(
        "TCP through the tunnel, median of %d rounds of %d s (iperf3, MTU 1420), one wireguard-go server:\n",
        rounds, seconds);
    std::printf("  %-32s %10s %14s %8s\n", "", "orvo", "wireguard-go", "ratio");
    std::printf("  %-32s %10.1f %14.1f %8.2f  (goal >= 0.95)\n", "throughput, Mbit/s", a / 1e6, b / 1e6,
                ratio(a, b));
    std::printf("  %-32s %10.2f %14.2f %8.2f  (goal <= 0.30)\n", "client CPU s per GB", ca, cb,
                ratio(ca, cb));
    std::printf("  %-32s %10.3f %14.3f %8.2f  (goal <= 1.00)\n", "ping under load, ms", pa, pb,
                ratio(pa, pb));
    const double qa = benchMedian(plain), qc = benchMedian(plainCpu), qp = benchMedian(plainPing);
    std::printf("  without tun offloads (one packet per read and write), beside wireguard-go:\n");
    std::printf("  %-32s %10.1f %14.1f %8.2f\n", "throughput, Mbit/s", qa / 1e6, b / 1e6, ratio(qa, b));
    std::printf("  %-32s %10.2f %14.2f %8.2f\n", "client CPU s per GB", qc, cb, ratio(qc, cb));
    std::printf("  %-32s %10.3f %14.3f %8.2f\n", "ping under load, ms", qp, pb, ratio(qp, pb));
    const double sa = benchMedian(single), sc = benchMedian(singleCpu), sp = benchMedian(singlePing);
    std::printf("  crypto on the pump thread alone (no workers), beside wireguard-go and beside ours with "
                "workers:\n");
    std::printf("  %-32s %10.1f %14.1f %8.2f  workers/alone %5.2f\n", "throughput, Mbit/s", sa / 1e6, b / 1e6,
                ratio(sa, b), ratio(a, sa));
    std::printf("  %-32s %10.2f %14.2f %8.2f  workers/alone %5.2f\n", "client CPU s per GB", sc, cb,
                ratio(sc, cb), ratio(ca, sc));
    std::printf("  %-32s %10.3f %14.3f %8.2f  workers/alone %5.2f\n", "ping under load, ms", sp, pb,
                ratio(sp, pb), ratio(pa, sp));
    return a > 0 && b > 0 ? 0 : 1;
}
