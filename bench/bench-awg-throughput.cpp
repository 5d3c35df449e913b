// TCP throughput through the tunnel (iperf3) with our backend as the client,
// beside wireguard-go as the client in the same run, both against one
// wireguard-go server in a private two-host lab. Needs root, wireguard-go, wg
// and iperf3. Prints both medians and our ratio.
// Usage: bench-awg-throughput [seconds per run, 5] [rounds, 3]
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

using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

namespace {

constexpr const char* kReferenceTunnel = "198.51.100.3";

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

// Received bits per second of one iperf3 run, 0 on failure.
double iperf(const QStringList& extra, int seconds)
{
    QByteArray out;
    NetLab::run(
        QStringList{"iperf3", "-c", WgServerLab::kServerTunnel, "-t", QString::number(seconds), "-J"} + extra,
        &out);
    const QJsonObject end = QJsonDocument::fromJson(out).object().value("end").toObject();
    return end.value("sum_received").toObject().value("bits_per_second").toDouble();
}

double runOurs(const WgServerLab& server, int seconds)
{
    AwgBackend backend;
    bool up = false;
    QObject::connect(&backend, &VpnBackend::connected, [&] { up = true; });
    backend.activate(server.clientProfile());
    if (!waitFor([&] { return up; }, 5000)) {
        std::fprintf(stderr, "our backend did not connect:\n%s\n", qPrintable(backend.logs()));
        return 0;
    }
    const double bps = iperf({}, seconds);
    backend.deactivate();
    return bps;
}

double runReference(WgServerLab& server, int seconds)
{
    const QString name = QStringLiteral("wgc%1").arg(QCoreApplication::applicationPid() % 100000);
    const QString key = WgServerLab::generateKey();
    server.lab.runInPeer({"wg", "set", server.interfaceName, "peer", WgServerLab::publicKey(key),
                          "allowed-ips", QString(kReferenceTunnel) + "/32"});
    QString why;
    std::unique_ptr<QProcess> client(WgServerLab::startWireguardGo(QString(), name, &why));
    if (!client) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 0;
    }
    const QString endpoint = QStringLiteral("%1:%2").arg(NetLab::kPeer4).arg(WgServerLab::kPort);
    WgServerLab::setInterface(QString(), name, key,
                              {"peer", server.serverPublicKey, "endpoint", endpoint, "allowed-ips",
                               QString(WgServerLab::kServerTunnel) + "/32"});
    NetLab::run({"ip", "addr", "add", QString(kReferenceTunnel) + "/32", "dev", name});
    NetLab::run({"ip", "link", "set", name, "up"});
    NetLab::run({"ip", "route", "add", QString(WgServerLab::kServerTunnel) + "/32", "dev", name});
    const double bps = iperf({"-B", kReferenceTunnel}, seconds);
    client->kill();
    client->waitForFinished(5000);
    QFile::remove(QStringLiteral("/var/run/wireguard/%1.sock").arg(name));
    return bps;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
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
    QList<double> ours, reference;
    for (int round = 0; round < rounds; ++round) {
        ours << runOurs(server, seconds);
        reference << runReference(server, seconds);
        std::printf("  round %d: orvo %.1f, wireguard-go %.1f Mbit/s\n", round + 1, ours.last() / 1e6,
                    reference.last() / 1e6);
    }
    iperfServer->kill();
    iperfServer->waitForFinished(5000);

    const double a = median(ours), b = median(reference);
    std::printf("TCP through the tunnel, median of %d rounds of %d s (iperf3, MTU 1420):\n", rounds, seconds);
    std::printf("  orvo backend client     %8.1f Mbit/s\n", a / 1e6);
    std::printf("  wireguard-go client     %8.1f Mbit/s\n", b / 1e6);
    std::printf("  ratio orvo/wireguard-go %8.2f\n", b > 0 ? a / b : 0.0);
    return a > 0 && b > 0 ? 0 : 1;
}
