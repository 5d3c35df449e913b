// TCP throughput and server CPU through orvo-owg-server, beside wireguard-go
// as the server, with the same client (our backend) and the same keys in one
// run, rounds alternating. Needs root, wireguard-go, wg and iperf3.
// Usage: bench-owg-server-throughput [seconds per run, 5] [rounds, 3] [owg: 1 for OWG keys on ours]
#include "bench/bench-median.h"
#include "service/wg/awg-backend.h"
#include "tests/service/owg-server/owg-server-lab.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using OrvoTest::NetLab;
using OrvoTest::OwgServerLab;
using OrvoTest::WgServerLab;

namespace {

const char kOwgKeys[] = "Jc = 4\nJmin = 40\nJmax = 200\nS1 = 33\nS2 = 57\nS3 = 11\nS4 = 7\nH1 = 123456\n"
                        "H2 = 2000000000\nH3 = 3000000000\nH4 = 4000000000-4100000000\n";

struct Figure
{
    double bps = 0;
    double cpuSeconds = 0; // server process, user and system
};

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// Our client through whichever server runs, with the server's CPU time over the transfer.
Figure measure(const OrvoProto::InterfaceConfig& profile, qint64 serverPid, int seconds)
{
    AwgBackend backend;
    bool up = false;
    QObject::connect(&backend, &VpnBackend::connected, [&] { up = true; });
    backend.activate(profile);
    if (!waitFor([&] { return up; }, 5000)) {
        std::fprintf(stderr, "our backend did not connect:\n%s\n", qPrintable(backend.logs()));
        return {};
    }
    const double cpu0 = cpuSeconds(serverPid);
    QByteArray out;
    NetLab::run({"iperf3", "-c", OwgServerLab::kServerTunnel, "-t", QString::number(seconds), "-J"}, &out);
    Figure f;
    f.cpuSeconds = cpuSeconds(serverPid) - cpu0;
    const QJsonObject end = QJsonDocument::fromJson(out).object().value("end").toObject();
    f.bps = end.value("sum_received").toObject().value("bits_per_second").toDouble();
    backend.deactivate();
    return f;
}

Figure runOurs(OwgServerLab& lab, const OwgServerLab::Peer& peer, const QString& keys, int seconds)
{
    QString why;
    if (!lab.writeConf({peer}, keys) || !lab.startServer(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return {};
    }
    const Figure f = measure(lab.clientProfile(peer, keys), lab.serverPid(), seconds);
    lab.stopServer();
    return f;
}

Figure runWireguardGo(OwgServerLab& lab, const OwgServerLab::Peer& peer, int seconds)
{
    const QString name = QStringLiteral("wgs%1").arg(::getpid() % 100000);
    QString why;
    std::unique_ptr<QProcess> server(WgServerLab::startWireguardGo(lab.lab.peerNamespace(), name, &why));
    if (!server) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return {};
    }
    QTemporaryFile psk;
    psk.open();
    psk.write(peer.presharedKey.toLatin1() + "\n");
    psk.flush();
    WgServerLab::setInterface(lab.lab.peerNamespace(), name, lab.serverPrivateKey,
                              {"listen-port", QString::number(OwgServerLab::kPort), "peer", peer.publicKey,
                               "preshared-key", psk.fileName(), "allowed-ips", peer.tunnelAddress + "/32"});
    lab.lab.runInPeer({"ip", "addr", "add", QString(OwgServerLab::kServerTunnel) + "/24", "dev", name});
    lab.lab.runInPeer({"ip", "link", "set", name, "mtu", "1420", "up"});
    const Figure f = measure(lab.clientProfile(peer, {}), server->processId(), seconds);
    server->kill();
    server->waitForFinished(5000);
    QFile::remove(QStringLiteral("/var/run/wireguard/%1.sock").arg(name));
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString keys = argc > 3 && atoi(argv[3]) == 1 ? QString(kOwgKeys) : QString();
    QTemporaryDir root;
    OrvoTest::isolateFolders(root);
    QString why;
    OwgServerLab lab;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why) || !lab.start(&why)) {
        std::fprintf(stderr, "bench-owg-server-throughput: %s\n", qPrintable(why));
        return 1;
    }
    const OwgServerLab::Peer peer = lab.makePeer(2);
    std::unique_ptr<QProcess> iperfServer(lab.lab.startInPeer({"iperf3", "-s"}));
    QThread::msleep(300);

    QList<double> ours, reference, oursCpu, referenceCpu;
    for (int round = 0; round < rounds; ++round) {
        const Figure a = runOurs(lab, peer, keys, seconds), b = runWireguardGo(lab, peer, seconds);
        ours << a.bps, reference << b.bps;
        // CPU seconds per gigabit carried.
        oursCpu << (a.bps > 0 ? a.cpuSeconds / (a.bps * seconds / 1e9) : 0);
        referenceCpu << (b.bps > 0 ? b.cpuSeconds / (b.bps * seconds / 1e9) : 0);
        std::printf("  round %d: orvo-owg-server %.1f Mbit/s (%.2f CPU s/Gbit), wireguard-go %.1f Mbit/s "
                    "(%.2f CPU s/Gbit)\n",
                    round + 1, a.bps / 1e6, oursCpu.last(), b.bps / 1e6, referenceCpu.last());
    }
    iperfServer->kill();
    iperfServer->waitForFinished(5000);

    const double a = benchMedian(ours), b = benchMedian(reference);
    std::printf(
        "TCP through the tunnel to the server, our backend as the client, median of %d rounds of %d s%s:\n",
        rounds, seconds, keys.isEmpty() ? "" : " (OWG keys on orvo-owg-server)");
    std::printf("  orvo-owg-server          %8.1f Mbit/s  %6.2f CPU s/Gbit\n", a / 1e6, benchMedian(oursCpu));
    std::printf("  wireguard-go server      %8.1f Mbit/s  %6.2f CPU s/Gbit\n", b / 1e6,
                benchMedian(referenceCpu));
    std::printf("  ratio throughput ours/wireguard-go %6.2f\n", b > 0 ? a / b : 0.0);
    return a > 0 && b > 0 ? 0 : 1;
}
