// TCP download throughput through orvo-tun2socks ("ORVO" routed to the
// target) beside the same SOCKS5 path used directly, in one run: a v2ray SOCKS5
// server (socks inbound, freedom outbound) and a byte source in a peer
// namespace of a private two-host lab. Needs root and v2ray. Prints both
// medians and the ratio.
// Usage: bench-tun2socks-throughput [MiB per run, 1024] [rounds, 5]
#include "bench/bench-median.h"
#include "platform/child-process.h"
#include "platform/ip-socket.h"
#include "service/tun2socks/socks5-client.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;
using OrvoTest::NetLab;

namespace {

constexpr const char* kTarget = "203.0.113.1";
constexpr uint16_t kTargetPort = 5001;
constexpr uint16_t kSocksPort = 1080;

uint32_t ip(const char* text)
{
    uint32_t a = 0;
    OrvoPlatform::parseIp4(text, &a);
    return a;
}

// --source: for each connection, reads an 8-byte count and sends that many bytes.
int runSource()
{
    IpSocket listener;
    IpSocket::open(IpSocket::Kind::Stream, &listener);
    listener.setReuseAddress();
    if (listener.bind({ip(kTarget), kTargetPort}) != 0 || listener.listen(16) != 0) return 1;
    for (;;) {
        IpSocket c;
        if (listener.accept(&c, nullptr) != 0) continue;
        std::thread([s = std::move(c)]() mutable {
            uint64_t count = 0;
            if (s.receive(&count, sizeof count) != long(sizeof count)) return;
            std::vector<char> chunk(256 * 1024, 'x');
            while (count > 0) {
                const long n = s.send(chunk.data(), std::min<uint64_t>(count, chunk.size()));
                if (n <= 0) return;
                count -= uint64_t(n);
            }
            s.shutdownWrite();
            char rest;
            s.receive(&rest, 1);
        }).detach();
    }
}

// MiB/s of one download over a connected stream, 0 on failure.
double download(IpSocket& s, uint64_t bytes)
{
    QElapsedTimer t;
    t.start();
    if (s.send(&bytes, sizeof bytes) != long(sizeof bytes)) return 0;
    std::vector<char> buffer(256 * 1024);
    uint64_t got = 0;
    while (got < bytes) {
        const long n = s.receive(buffer.data(), buffer.size());
        if (n <= 0) return 0;
        got += uint64_t(n);
    }
    return double(bytes) / (1024.0 * 1024.0) / (double(t.nsecsElapsed()) / 1e9);
}

double throughDirect(uint64_t bytes)
{
    IpSocket s;
    const char* why = nullptr;
    if (!OrvoTun2socks::socksConnect({ip(NetLab::kPeer4), kSocksPort}, {ip(kTarget), kTargetPort}, 5000, &s,
                                     &why)) {
        std::fprintf(stderr, "direct SOCKS5 connect failed: %s\n", why);
        return 0;
    }
    return download(s, bytes);
}

double throughAdapter(uint64_t bytes)
{
    IpSocket s;
    IpSocket::open(IpSocket::Kind::Stream, &s);
    if (s.connect({ip(kTarget), kTargetPort}) != 0) {
        std::fprintf(stderr, "connect through the adapter failed\n");
        return 0;
    }
    return download(s, bytes);
}

bool waitForAdapter()
{
    for (int i = 0; i < 100; ++i) {
        if (NetLab::run({"ip", "link", "show", "ORVO"}) == 0) return true;
        QThread::msleep(50);
    }
    return false;
}

std::unique_ptr<OrvoPlatform::ChildProcess> startTun2socks()
{
    OrvoPlatform::ChildProcess::Options o;
    o.program = QCoreApplication::applicationDirPath() + "/orvo-tun2socks";
    o.arguments = {
        "-device",
        "ORVO",
        "-proxy",
        QStringLiteral("socks5://%1:%2").arg(NetLab::kPeer4).arg(kSocksPort),
        "-mtu",
        "1420",
        "-tun-post-up",
        "netsh interface ip set address name=ORVO source=static addr=198.18.0.1 mask=255.255.128.0",
        "-loglevel",
        "warning"};
    OrvoPlatform::Result error;
    return OrvoPlatform::ChildProcess::start(o, &error);
}

QString writeServerConfig(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("v2ray-server.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral(
                R"({"log":{"loglevel":"warning"},"inbounds":[{"listen":"%1","port":%2,)"
                R"("protocol":"socks","settings":{"udp":true}}],"outbounds":[{"protocol":"freedom"}]})")
                .arg(NetLab::kPeer4)
                .arg(kSocksPort)
                .toUtf8());
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--source") == 0) return runSource();
    QCoreApplication app(argc, argv);
    const uint64_t bytes = uint64_t(argc > 1 ? std::atoi(argv[1]) : 1024) * 1024 * 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QString why;
    NetLab lab;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why) || !lab.start(&why, false)) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    lab.runInPeer({"ip", "addr", "add", QString(kTarget) + "/32", "dev", "lo"});
    std::unique_ptr<QProcess> v2ray(lab.startInPeer({"v2ray", "-config", writeServerConfig(dir)}));
    std::unique_ptr<QProcess> source(lab.startInPeer({app.applicationFilePath(), "--source"}));
    auto tun2socks = startTun2socks();
    if (!tun2socks || !waitForAdapter() ||
        NetLab::run({"ip", "route", "add", QString(kTarget) + "/32", "dev", "ORVO"}) != 0) {
        std::fprintf(stderr, "orvo-tun2socks did not bring ORVO up\n");
        return 1;
    }
    QThread::msleep(500); // v2ray and the source listening
    std::vector<double> direct, adapter;
    for (int i = 0; i < rounds; ++i) {
        direct.push_back(throughDirect(bytes));
        adapter.push_back(throughAdapter(bytes));
        std::printf("round %d: direct %.0f MiB/s, adapter %.0f MiB/s\n", i + 1, direct.back(),
                    adapter.back());
    }
    const double d = benchMedian(direct, 0), a = benchMedian(adapter, 0);
    std::printf("direct SOCKS5 %.0f MiB/s, through ORVO %.0f MiB/s, ratio %.2f\n", d, a, d > 0 ? a / d : 0);
    tun2socks->stop();
    for (QProcess* p : {v2ray.get(), source.get()}) {
        p->kill();
        p->waitForFinished(3000);
    }
    return 0;
}
