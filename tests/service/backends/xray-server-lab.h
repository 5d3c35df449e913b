// An Xray server for end-to-end tests: the two-host lab with Debian's v2ray
// in the peer namespace speaking VMess, Trojan (TLS), Shadowsocks and
// VLESS+TLS with a certificate made here by openssl, and behind it a TCP
// responder, a DNS responder and the stand-in for the health probe's targets:
// the server sends whatever is addressed to 1.1.1.1, 8.8.8.8 and 9.9.9.9 to a
// local responder that answers any ClientHello with a TLS alert, so no packet
// is ever addressed to them. The client trusts the test CA through
// SSL_CERT_FILE, which v2ray's Go runtime reads.
#pragma once

#include "common/interface-config.h"
#include "platform/ip-socket.h"
#include "tests/support/net-lab.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QProcess;

namespace OrvoTest {

class XrayServerLab
{
public:
    static constexpr const char* kSni = "xray.test";
    static constexpr const char* kUuid = "6f3a0100-8c2d-4e9b-a7f1-5d3e9c4208b6";
    static constexpr const char* kPassword = "lab-password-1";
    static constexpr const char* kWeb = "203.0.113.10"; // TCP: answers "<line> from <peer address>"
    static constexpr quint16 kWebPort = 80;
    static constexpr const char* kDns = "203.0.113.53"; // answers every A query with kDnsAnswer
    static constexpr const char* kDnsAnswer = "203.0.113.80";

    XrayServerLab() = default;
    XrayServerLab(const XrayServerLab&) = delete;
    XrayServerLab& operator=(const XrayServerLab&) = delete;
    ~XrayServerLab();

    // For initTestCase: v2ray and openssl, then the test's private namespace;
    // false with the reason to skip otherwise.
    static bool prepareHost(QString* why);
    // Call from inside the test's private namespace: the lab, the
    // certificates, the responders and the server.
    bool start(QString* why);
    // SIGKILL to the server (the plane dies), and a fresh one.
    void stopServer();
    bool startServer(QString* why);

    // A tunnel profile for "vmess", "trojan", "shadowsocks" or "vless" (TLS).
    OrvoProto::InterfaceConfig profile(const QString& protocol) const;

    // Packets from the client that reached the peer outside any tunnel
    // (UDP and TCP to port 9, echo requests), and one of each sent.
    quint64 strays() const;
    void sendStrays() const;
    // ClientHellos the probe targets' stand-in has answered.
    int probeHellos() const { return hellos.load(); }

    // A line to the TCP responder and its answer; empty when none came.
    static QByteArray askWeb(const QByteArray& line);
    // One A query for example.com to kDns over UDP; the answered address or empty.
    static QString lookUp();
    // The live client programs (orvo-xrayhost, orvo-tun2socks, v2ray) in this
    // test's namespace, as "name pid parent-pid", sorted; the server's v2ray
    // is in the peer's.
    static QStringList programsHere();
    // Whether any process of such a list still lives.
    static bool anyAlive(const QStringList& programs);

    NetLab lab;

private:
    bool makeCertificates(QString* why);
    bool writeServerConfig();
    bool openResponders(QString* why);
    void serveWeb();
    void serveDns();
    void serveProbeTargets();

    QTemporaryDir dir;
    QProcess* server = nullptr;
    OrvoPlatform::IpSocket web, dns, probeTargets; // made in the peer namespace
    std::atomic<bool> stopping{false};
    std::atomic<int> hellos{0};
    std::vector<std::thread> threads;
};

} // namespace OrvoTest
