// TCP throughput and server CPU through orvo-owg-server, beside wireguard-go,
// in one run with the same keys, the four pairings alternating each round:
//   ORVO client -> orvo-owg-server        wireguard-go client -> wireguard-go
//   ORVO client -> wireguard-go           wireguard-go client -> orvo-owg-server
// Each pairing carries an upload (client -> server) and then a download
// (server -> client, iperf3 -R) over one tunnel. Prints, for each direction,
// our pair's throughput over wireguard-go's pair, and each server's CPU per GB
// carried beside the other's with the same client, the round trip of a ping
// beside each transfer; and our pair again with all of the client's crypto on
// its pump thread. Needs root, wireguard-go, wg and iperf3.
// Usage: bench-owg-server-throughput [seconds per run, 5] [rounds, 3] [owg: 1 for OWG keys on ours]
//        [bytes of the smallest batch handed to the crypto workers, the backend's default]
#include "bench/bench-median.h"
#include "bench/bench-process.h"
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

// Used by our client in every pairing it takes part in. It starts as the backend's own default,
// and main may replace it before the first run.
size_t parallelBytes = AwgBackend::Setup().parallelBytes;

// Given to both the server's configuration and the client's profile, since both ends must agree on
// them. Only runs with our software at both ends use these keys.
const char kOwgKeys[] = "Jc = 4\nJmin = 40\nJmax = 200\nS1 = 33\nS2 = 57\nS3 = 11\nS4 = 7\nH1 = 123456\n"
                        "H2 = 2000000000\nH3 = 3000000000\nH4 = 4000000000-4100000000\n";

struct Figure
{
    // Zeros stand for a run that failed or gave no report, which is why the early returns below
    // hand back an empty value.
    double bps = 0;
    double serverCpuPerGb = 0; // CPU seconds per 10^9 bytes carried, user and system
    double clientCpuPerGb = 0;
    double pingMs = 0; // mean round trip through the tunnel during the transfer
};

// One tunnel's upload and download.
struct Figures
{
    Figure up, down;
};

// One iperf3 run through whichever tunnel is up with a ping beside it, both
// ends' CPU time measured over it.
Figure transfer(qint64 serverPid, qint64 clientPid, int seconds, bool download)
{
    // Both readings are taken before iperf3 starts and again after it ends, so the figures include
    // the connection's set-up and the ping's packets.
    const double server0 = benchCpuSeconds(serverPid), client0 = benchCpuSeconds(clientPid);
    QStringList args{"-c", OwgServerLab::kServerTunnel, "-t", QString::number(seconds), "-J"};
    // With -R the server end sends, so the same client command measures the other direction.
    if (download) args << "-R";
    QProcess iperf;
    iperf.start("iperf3", args);
    iperf.waitForStarted();
    QThread::msleep(1000); // past the slow start
    // Five pings a second, fitted inside the transfer: a 5 s run sends 15, which take about 3 s
    // after the 1 s wait and so end before the load does. Very short runs still send 3.
    const QByteArray pinged =
        NetLab::output({"ping", "-q", "-c", QString::number(std::max(3, (seconds - 2) * 5)), "-i", "0.2",
                        OwgServerLab::kServerTunnel});
    // Allows 20 s beyond the nominal length for connecting and for the closing report.
    iperf.waitForFinished(seconds * 1000 + 20000);
    const double serverCpu = benchCpuSeconds(serverPid) - server0,
                 clientCpu = benchCpuSeconds(clientPid) - client0;
    // Counts what arrived at the receiving end, whichever end that is, not what the sender queued.
    // A missing or broken report turns into empty objects here, and so into zeros.
    const QJsonObject received = QJsonDocument::fromJson(iperf.readAllStandardOutput())
                                     .object()
                                     .value("end")
                                     .toObject()
                                     .value("sum_received")
                                     .toObject();
    Figure f;
    f.bps = received.value("bits_per_second").toDouble();
    const double gb = received.value("bytes").toDouble() / 1e9;
    // With 2.5e9 bytes received and 1 s of server CPU this gives 0.4 s per GB. Without any bytes
    // the costs stay 0 instead of dividing by zero.
    if (gb > 0) f.serverCpuPerGb = serverCpu / gb, f.clientCpuPerGb = clientCpu / gb;
    // "rtt min/avg/max/mdev = a/b/c/d ms"
    const int at = pinged.indexOf(" = ");
    // The second of the four values is the mean: "0.1/0.2/0.3/0.1 ms" gives 0.2. Without a summary
    // line the figure stays 0.
    if (at > 0) f.pingMs = pinged.mid(at + 3).split('/').value(1).toDouble();
    return f;
}

// The download follows on the tunnel the upload has used, so neither the client nor the server is
// restarted between the two.
Figures transferBoth(qint64 serverPid, qint64 clientPid, int seconds)
{
    Figures f;
    f.up = transfer(serverPid, clientPid, seconds, false);
    f.down = transfer(serverPid, clientPid, seconds, true);
    return f;
}

// Our backend as the client of whichever server runs.
Figures throughOurClient(const OrvoProto::InterfaceConfig& profile, qint64 serverPid, int seconds,
                         bool cryptoWorkers)
{
    // A fresh backend for each run, so no tunnel state carries over from one pairing to the next.
    AwgBackend::Setup setup;
    setup.parallelBytes = parallelBytes;
    // Zero threads leaves all the crypto on the pump thread. Otherwise the count stays at the
    // backend's default.
    if (!cryptoWorkers) setup.cryptoThreads = 0;
    AwgBackend backend(setup);
    bool up = false;
    QObject::connect(&backend, &VpnBackend::connected, [&] { up = true; });
    backend.activate(profile);
    // Traffic may start only once the tunnel reports itself connected. On a timeout the run yields
    // zeros and the benchmark goes on with the next one.
    if (!benchWaitFor([&] { return up; }, 5000)) {
        std::fprintf(stderr, "our backend did not connect:\n%s\n", qPrintable(backend.logs()));
        return {};
    }
    // The backend runs inside this process, so the client's CPU is that of the whole benchmark,
    // its own small share included.
    const Figures f = transferBoth(serverPid, QCoreApplication::applicationPid(), seconds);
    // The tunnel goes down here, while the server still runs, as the callers stop the server only
    // after this returns.
    backend.deactivate();
    return f;
}

// wireguard-go as the client, in this namespace, with the peer's keys.
Figures throughWireguardGoClient(const OwgServerLab& lab, const OwgServerLab::Peer& peer, qint64 serverPid,
                                 int seconds)
{
    // The remainder keeps the name within Linux's 15 characters for an interface: process 1234567
    // gives wgc34567. The name is the same in every round, so each run must clear its device away
    // before the next one starts.
    const QString name = QStringLiteral("wgc%1").arg(::getpid() % 100000);
    QString why;
    std::unique_ptr<QProcess> client(WgServerLab::startWireguardGo(QString(), name, &why));
    if (!client) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return {};
    }
    // wg reads a preshared key from a file, not from its arguments. The flush makes the key
    // visible to that other process, and the file disappears when this function returns.
    QTemporaryFile psk;
    psk.open();
    psk.write(peer.presharedKey.toLatin1() + "\n");
    psk.flush();
    const QString endpoint = QStringLiteral("%1:%2").arg(NetLab::kPeer4).arg(OwgServerLab::kPort);
    WgServerLab::setInterface(QString(), name, peer.privateKey,
                              {"peer", lab.serverPublicKey, "preshared-key", psk.fileName(), "endpoint",
                               endpoint, "allowed-ips", QString(OwgServerLab::kServerTunnel) + "/32"});
    // A /32 address brings no route to the server's tunnel address, so one is added below. The
    // link has to be up first, as the kernel refuses a route through a device that is down.
    NetLab::run({"ip", "addr", "add", peer.tunnelAddress + "/32", "dev", name});
    NetLab::run({"ip", "link", "set", name, "mtu", "1420", "up"});
    NetLab::run({"ip", "route", "add", QString(OwgServerLab::kServerTunnel) + "/32", "dev", name});
    // The first packet waits for the handshake; a ping lets the transfer start on a live tunnel.
    NetLab::run({"ping", "-c", "3", "-i", "0.2", "-W", "2", OwgServerLab::kServerTunnel});
    const Figures f = transferBoth(serverPid, client->processId(), seconds);
    // Killing the process also removes its tunnel device, which frees the interface name and the
    // route for the next run.
    client->kill();
    client->waitForFinished(5000);
    // A killed process cannot remove its own control socket, and the next run uses the same name.
    QFile::remove(QStringLiteral("/var/run/wireguard/%1.sock").arg(name));
    return f;
}

// Which client a run uses. The first two are the same backend and differ only in where its crypto
// runs.
enum class Client
{
    Orvo,
    OrvoPumpAlone, // no crypto workers
    WireguardGo
};

Figures throughClient(Client client, OwgServerLab& lab, const OwgServerLab::Peer& peer, const QString& keys,
                      qint64 serverPid, int seconds)
{
    // The `keys` do not reach wireguard-go, so a caller choosing this client must start the server
    // without them.
    if (client == Client::WireguardGo) return throughWireguardGoClient(lab, peer, serverPid, seconds);
    return throughOurClient(lab.clientProfile(peer, keys), serverPid, seconds, client == Client::Orvo);
}

// Starts our server for a single run and stops it afterwards. It listens on the same port and
// tunnel address as wireguard-go's, so the two must never overlap.
Figures runOurServer(Client client, OwgServerLab& lab, const OwgServerLab::Peer& peer, const QString& keys,
                     int seconds)
{
    QString why;
    // The configuration is written anew for each run because the keys differ between pairings, and
    // it has to be there before the server starts.
    if (!lab.writeConf({peer}, keys) || !lab.startServer(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return {};
    }
    const Figures f = throughClient(client, lab, peer, keys, lab.serverPid(), seconds);
    lab.stopServer();
    return f;
}

// The counterpart of runOurServer: wireguard-go in the peer's namespace, with the lab's server
// key, port and addresses. A client profile made for our server therefore fits this one too.
Figures runWireguardGoServer(Client client, OwgServerLab& lab, const OwgServerLab::Peer& peer, int seconds)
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
    // The /24 gives the peer's namespace a connected route for the tunnel's subnet, so no route
    // command is needed as on the client's side.
    lab.lab.runInPeer({"ip", "addr", "add", QString(OwgServerLab::kServerTunnel) + "/24", "dev", name});
    lab.lab.runInPeer({"ip", "link", "set", name, "mtu", "1420", "up"});
    // No extra keys are passed, so our client speaks plain WireGuard to this server.
    const Figures f = throughClient(client, lab, peer, {}, server->processId(), seconds);
    server->kill();
    server->waitForFinished(5000);
    QFile::remove(QStringLiteral("/var/run/wireguard/%1.sock").arg(name));
    return f;
}

// The values of one direction in one pairing, one per round. A failed run counts as 0: 0, 900 and
// 950 Mbit/s have the median 900.
struct Series
{
    QList<double> bps, serverCpu, clientCpu, ping;
    void add(const Figure& f)
    {
        // Commas join the four appends into one statement, and all four lists grow together, so
        // equal positions belong to the same run.
        bps << f.bps, serverCpu << f.serverCpuPerGb, clientCpu << f.clientCpuPerGb, ping << f.pingMs;
    }
    double mbps() const { return benchMedian(bps) / 1e6; }
};

// A pairing's uploads and downloads.
struct Pairing
{
    Series up, down;
    void add(const Figures& f) { up.add(f.up), down.add(f.down); }
};

// Gives 0 when the second value is zero or missing, so a printed 0.00 can mean that there was no
// reference.
double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

// The letters follow main's order of runs: our pair, wireguard-go's pair, our client to
// wireguard-go, wireguard-go to our server, and our pair without workers.
void printRound(const char* direction, int round, const Figure& a, const Figure& b, const Figure& c,
                const Figure& d, const Figure& e)
{
    std::printf("  round %d %s, Mbit/s (server CPU s/GB, ping ms): orvo->orvo-owg-server %.1f (%.2f, %.2f), "
                "wireguard-go->wireguard-go %.1f (%.2f, %.2f), orvo->wireguard-go %.1f (%.2f, %.2f), "
                "wireguard-go->orvo-owg-server %.1f (%.2f, %.2f), orvo without crypto workers %.1f (%.2f, "
                "%.2f)\n",
                round + 1, direction, a.bps / 1e6, a.serverCpuPerGb, a.pingMs, b.bps / 1e6, b.serverCpuPerGb,
                b.pingMs, c.bps / 1e6, c.serverCpuPerGb, c.pingMs, d.bps / 1e6, d.serverCpuPerGb, d.pingMs,
                e.bps / 1e6, e.serverCpuPerGb, e.pingMs);
}

// One direction's table: ours beside wireguard-go's, as ratios.
void printDirection(const char* title, const Series& ours, const Series& goGo, const Series& orvoToGo,
                    const Series& goToOurs, const Series& alone)
{
    std::printf("  %s\n", title);
    std::printf("  %-46s %10s %14s %8s\n", "", "ours", "wireguard-go", "ratio");
    std::printf("  %-46s %10.1f %14.1f %8.2f  (goal >= 2.0)\n", "throughput, Mbit/s: orvo->orvo-owg-server",
                ours.mbps(), goGo.mbps(), ratio(ours.mbps(), goGo.mbps()));
    std::printf("  %-46s %10s %14s\n", "", "", "->wireguard-go");
    // The client is held the same on both sides, so the ratio tells the servers apart: 0.30
    // against 0.75 s per GB gives 0.40 and meets the goal. The next row repeats this with the
    // other client.
    const double s1 = benchMedian(ours.serverCpu), r1 = benchMedian(orvoToGo.serverCpu);
    std::printf("  %-46s %10.2f %14.2f %8.2f  (goal <= 0.5)\n", "server CPU s per GB, orvo client", s1, r1,
                ratio(s1, r1));
    const double s2 = benchMedian(goToOurs.serverCpu), r2 = benchMedian(goGo.serverCpu);
    std::printf("  %-46s %10.2f %14.2f %8.2f  (goal <= 0.5)\n", "server CPU s per GB, wireguard-go client",
                s2, r2, ratio(s2, r2));
    std::printf("  %-46s %10.1f %14.1f %8.2f\n", "throughput, Mbit/s, orvo client", ours.mbps(),
                orvoToGo.mbps(), ratio(ours.mbps(), orvoToGo.mbps()));
    std::printf("  %-46s %10.1f %14.1f %8.2f\n", "throughput, Mbit/s, wireguard-go client", goToOurs.mbps(),
                goGo.mbps(), ratio(goToOurs.mbps(), goGo.mbps()));
    // Here client and server change together, so this compares whole pairs, as the first
    // throughput row does.
    const double c1 = benchMedian(ours.clientCpu), c2 = benchMedian(goGo.clientCpu);
    std::printf("  %-46s %10.2f %14.2f %8.2f\n", "client CPU s per GB, each client to its own server", c1, c2,
                ratio(c1, c2));
    const double p1 = benchMedian(ours.ping), p2 = benchMedian(goGo.ping);
    std::printf("  %-46s %10.3f %14.3f %8.2f  (goal <= 1.00)\n", "ping under load, ms, each pair", p1, p2,
                ratio(p1, p2));
    // In these rows the second column is our own pair without workers, not wireguard-go. A
    // throughput ratio above 1 means the workers helped, and a CPU ratio above 1 means they cost
    // more time per byte.
    std::printf("  our pair, client crypto workers lent while they pay beside the pump thread alone:\n");
    std::printf("  %-46s %10.1f %14.1f %8.2f\n", "throughput, Mbit/s", ours.mbps(), alone.mbps(),
                ratio(ours.mbps(), alone.mbps()));
    const double ca = benchMedian(alone.clientCpu);
    std::printf("  %-46s %10.2f %14.2f %8.2f\n", "client CPU s per GB", c1, ca, ratio(c1, ca));
    const double pa = benchMedian(alone.ping);
    std::printf("  %-46s %10.3f %14.3f %8.2f\n", "ping under load, ms", p1, pa, ratio(p1, pa));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so a run always has a length and
    // there is at least one round.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString keys = argc > 3 && atoi(argv[3]) == 1 ? QString(kOwgKeys) : QString();
    if (argc > 4) parallelBytes = size_t(std::max(1, atoi(argv[4])));
    QTemporaryDir root;
    OrvoTest::isolateFolders(root);
    QString why;
    OwgServerLab lab;
    // The order matters: the lab must be built inside the private namespace, and it is not started
    // when entering that namespace fails.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why) || !lab.start(&why)) {
        std::fprintf(stderr, "bench-owg-server-throughput: %s\n", qPrintable(why));
        return 1;
    }
    // One peer serves every pairing, so keys and tunnel address stay the same and only the
    // programs differ.
    const OwgServerLab::Peer peer = lab.makePeer(2);
    // iperf3 listens on all addresses by default, so it can start before any tunnel exists and
    // stay up while the servers are changed around it.
    std::unique_ptr<QProcess> iperfServer(lab.lab.startInPeer({"iperf3", "-s"}));
    QThread::msleep(300);

    // Alternating rounds, so every pairing sees the same load on a shared machine.
    Pairing ours, goGo, orvoToGo, goToOurs, alone;
    for (int round = 0; round < rounds; ++round) {
        // Runs follow one another and never overlap, as all of them use the same server port and
        // tunnel addresses.
        const Figures a = runOurServer(Client::Orvo, lab, peer, keys, seconds);
        const Figures b = runWireguardGoServer(Client::WireguardGo, lab, peer, seconds);
        const Figures c = runWireguardGoServer(Client::Orvo, lab, peer, seconds);
        // Empty keys even when OWG keys were asked for, because the wireguard-go client is never
        // given them.
        const Figures d = runOurServer(Client::WireguardGo, lab, peer, {}, seconds);
        const Figures e = runOurServer(Client::OrvoPumpAlone, lab, peer, keys, seconds);
        ours.add(a), goGo.add(b), orvoToGo.add(c), goToOurs.add(d), alone.add(e);
        printRound("upload", round, a.up, b.up, c.up, d.up, e.up);
        printRound("download", round, a.down, b.down, c.down, d.down, e.down);
        // Output to a pipe or file is held back in a buffer, and at 5 s a round has 5 runs x 2
        // transfers x 5 s = 50 s of traffic alone.
        std::fflush(stdout);
    }
    iperfServer->kill();
    iperfServer->waitForFinished(5000);

    std::printf("TCP through the tunnel (iperf3, MTU 1420), median of %d rounds of %d s%s:\n", rounds,
                seconds, keys.isEmpty() ? "" : " (OWG keys on orvo->orvo-owg-server)");
    printDirection("upload, client -> server:", ours.up, goGo.up, orvoToGo.up, goToOurs.up, alone.up);
    printDirection("download, server -> client (iperf3 -R):", ours.down, goGo.down, orvoToGo.down,
                   goToOurs.down, alone.down);
    // Success means that both like-with-like pairs carried data in both directions. If two of
    // three rounds fail, the median is 0 and the status is 1. Missed goals and the mixed pairings
    // do not affect it.
    return ours.up.mbps() > 0 && goGo.up.mbps() > 0 && ours.down.mbps() > 0 && goGo.down.mbps() > 0 ? 0 : 1;
}
