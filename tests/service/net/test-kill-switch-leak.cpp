// Privileged: needs root for a private network namespace and the two-host lab;
// skips otherwise. Real packets against the kill switch on nftables.
#include "platform/filter-engine.h"
#include "platform/netlink-links.h"
#include "platform/nft-session.h"
#include "service/net/kill-switch.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

using OrvoTest::NetLab;

namespace {

// The endpoint the switch is told to permit; the same peer on kEchoPort is the traffic it has to
// block.
constexpr quint16 kServerPort = 51820;
constexpr quint16 kEchoPort = 9999;
const char* kTunnelLink = "orvotun";
// Lies in the /24 assigned to the tunnel link, so the kernel routes it there. Nothing here reads
// the tun device, so tunnel cases can check only that the send is accepted.
const char* kTunnelPeer = "198.51.100.9";

// Holds either family; length has to be that of the concrete sockaddr, as it is passed to bind,
// connect and sendto.
struct Address
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
};

// A colon in the text selects IPv6. Ports are given in host order and converted here.
Address address(const QString& text, quint16 port)
{
    Address a;
    if (text.contains(':')) {
        auto* s6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
        s6->sin6_family = AF_INET6;
        s6->sin6_port = htons(port);
        inet_pton(AF_INET6, qPrintable(text), &s6->sin6_addr);
        a.length = sizeof(sockaddr_in6);
        a.family = AF_INET6;
    } else {
        auto* s4 = reinterpret_cast<sockaddr_in*>(&a.storage);
        s4->sin_family = AF_INET;
        s4->sin_port = htons(port);
        inet_pton(AF_INET, qPrintable(text), &s4->sin_addr);
        a.length = sizeof(sockaddr_in);
    }
    return a;
}

// True on data, but also on a connection waiting at a listener, which peerConnects uses. A timeout
// gives false, so a test that expects silence pays the full wait.
bool readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// A socket bound to `bindText`:`bindPort` (any address when empty).
int openSocket(int family, int type, int protocol, quint32 mark = 0, const QString& bindText = {},
               quint16 bindPort = 0)
{
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    // Set before bind, connect or the first send, so that even a SYN carries the mark the filters
    // look at. Zero leaves the socket unmarked.
    if (mark) ::setsockopt(fd, SOL_SOCKET, SO_MARK, &mark, sizeof mark);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // A port without an address binds the family's any address, as the DHCP case does with port
    // 68. With neither, the kernel picks a source port on first use.
    if (!bindText.isEmpty() || bindPort) {
        const Address a =
            address(bindText.isEmpty() ? (family == AF_INET6 ? "::" : "0.0.0.0") : bindText, bindPort);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length);
    }
    return fd;
}

// Returns the errno instead of -1 because the value matters: a datagram dropped by the output
// filter fails at once with EPERM, which sets a blocked packet apart from one lost on the way.
int sendTo(int fd, const Address& to, const QByteArray& data)
{
    return ::sendto(fd, data.constData(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to.storage),
                    to.length) < 0
               ? errno
               : 0;
}

// Answers one datagram on `fd` to its sender.
void echoOnce(int fd)
{
    // One thread plays both hosts, so the datagram must have been sent before this call. When none
    // comes the function just returns, and the caller notices the missing reply.
    if (!readable(fd, 1000)) return;
    char buf[256];
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    // Replying from the same socket keeps the address and port the sender used, so connection
    // tracking sees the reply as part of that flow.
    if (n > 0) ::sendto(fd, buf, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), len);
}

// 0 when a TCP handshake completes within a second, else the errno.
int tcpConnect(const Address& to, quint32 mark = 0)
{
    // Non-blocking, so the wait is bounded by the poll below and not by the kernel's much longer
    // SYN retries.
    const int fd = openSocket(to.family, SOCK_STREAM | SOCK_NONBLOCK, 0, mark);
    int err = ::connect(fd, reinterpret_cast<const sockaddr*>(&to.storage), to.length) == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        socklen_t len = sizeof err;
        // Writability only says the attempt has ended; SO_ERROR tells how. The comma expression
        // lets getsockopt overwrite err and then yields it, so a refused connection gives
        // ECONNREFUSED and a silent one ETIMEDOUT.
        err =
            ::poll(&p, 1, 1000) == 1 ? (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len), err) : ETIMEDOUT;
    }
    ::close(fd);
    return err;
}

// 0 when an echo request leaves and its reply comes back, else the errno (ETIMEDOUT: no reply).
int ping(const QString& text)
{
    const Address to = address(text, 0);
    const bool v6 = to.family == AF_INET6;
    const int fd = openSocket(to.family, SOCK_RAW, v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    // Echo request, type 128 in ICMPv6 and 8 in ICMP, with identifier 0x1234 and sequence number
    // 1.
    unsigned char packet[8] = {quint8(v6 ? 128 : 8), 0, 0, 0, 0x12, 0x34, 0, 1};
    if (!v6) {
        // The one's complement sum over the three non-zero words: 0x0800 + 0x1234 + 1 = 0x1A35,
        // and 0xFFFF - 0x1A35 = 0xE5CA. The sum stays below 0x10000, so there is no carry to fold.
        // For ICMPv6 the kernel fills in the checksum itself.
        const quint32 sum = 0xFFFF - ((packet[0] << 8) + 0x1234 + 1);
        packet[2] = quint8(sum >> 8);
        packet[3] = quint8(sum);
    }
    int err = sendTo(fd, to, QByteArray(reinterpret_cast<char*>(packet), sizeof packet));
    if (err == 0 && !readable(fd, 1000)) err = ETIMEDOUT;
    ::close(fd);
    return err;
}

// Searches the listing of the calling thread's namespace, so it has to run outside inPeer.
bool tablePresent(const QString& table)
{
    QByteArray out;
    NetLab::run({"nft", "list", "tables"}, &out);
    return out.contains(table.toUtf8());
}

} // namespace

// One thread acts as both hosts. initTestCase builds the namespaces and opens the peer's sockets
// once, and all tests share them, so each test has to drain what it receives or a later check for
// silence would see old data. The switches are local to each test and their tables go when they
// are destroyed.
class TestKillSwitchLeak : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void outbound_data();
    void outbound();
    void unsolicitedInboundDropped();
    void earlierFlowsCut_data();
    void earlierFlowsCut();
    void peerFlowsGetNoReplies_data();
    void peerFlowsGetNoReplies();
    void exceptionsAndModes_data();
    void exceptionsAndModes();
    void removalEndsTheTable_data();
    void removalEndsTheTable();
    void changeNarrowsInPlace();
    void neighbourDiscoveryKeepsWorking();

private:
    // Runs `f` with the calling thread in the peer namespace: sockets made there stay there.
    template <typename F> void inPeer(F f);
    bool engage(KillSwitch* ks, bool ipv6Server = false);
    // A TCP connection the peer opened to `local`:`port`: our end and the peer's.
    bool peerConnects(const QString& local, quint16 port, int* ours, int* theirs);

    NetLab lab;
    // The way back from the peer namespace for inPeer.
    int ownNs = -1;
    // Peer-side sockets, opened once; -1 means not opened, which is what cleanup meets after a
    // skip.
    int udpServer = -1, udpEcho = -1, udpServer6 = -1, tcpServer = -1;
    // Name of the table a switch with the default key base creates.
    QString table;
};

// setns moves only the calling thread, and a socket belongs to the namespace it was created in.
// Sockets opened by `f` therefore go on acting for the peer after the thread has returned, and the
// rest of a test can use them directly.
template <typename F> void TestKillSwitchLeak::inPeer(F f)
{
    const int peerNs = ::open(qPrintable("/run/netns/" + lab.peerNamespace()), O_RDONLY | O_CLOEXEC);
    QVERIFY(peerNs >= 0 && ::setns(peerNs, CLONE_NEWNET) == 0);
    f();
    QVERIFY(::setns(ownNs, CLONE_NEWNET) == 0);
    ::close(peerNs);
}

void TestKillSwitchLeak::initTestCase()
{
    QString why;
    // Skipping here skips the whole class. The private namespace must come first: the lab, the
    // tunnel link and the filters are all set up in it, not in the host's network.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
    // Opened only after the private namespace is entered, as this is where inPeer returns to.
    ownNs = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    // The order matters: the address needs the device, and the route to kTunnelPeer works only
    // once the link is up.
    for (const QStringList& c :
         QList<QStringList>{{"ip", "tuntap", "add", "dev", kTunnelLink, "mode", "tun"},
                            {"ip", "addr", "add", "198.51.100.1/24", "dev", kTunnelLink},
                            {"ip", "link", "set", kTunnelLink, "up"}})
        QCOMPARE(NetLab::run(c), 0);
    inPeer([this] {
        udpServer = openSocket(AF_INET, SOCK_DGRAM, 0, 0, NetLab::kPeer4, kServerPort);
        udpEcho = openSocket(AF_INET, SOCK_DGRAM, 0, 0, NetLab::kPeer4, kEchoPort);
        udpServer6 = openSocket(AF_INET6, SOCK_DGRAM, 0, 0, NetLab::kPeer6, kServerPort);
        tcpServer = openSocket(AF_INET, SOCK_STREAM, 0, 0, NetLab::kPeer4, kServerPort);
        ::listen(tcpServer, 16);
    });
    table = OrvoPlatform::NftSession::tableName(KillSwitch::objectKey(0));
}

void TestKillSwitchLeak::cleanupTestCase()
{
    for (int fd : {udpServer, udpEcho, udpServer6, tcpServer, ownNs})
        if (fd >= 0) ::close(fd);
}

// Engages with the tunnel permitted and no exceptions, the server being the peer's IPv4 or IPv6
// address on kServerPort. The reason for a failure is printed here because the caller's QVERIFY
// would show only false.
bool TestKillSwitchLeak::engage(KillSwitch* ks, bool ipv6Server)
{
    const quint64 luid = OrvoPlatform::NetlinkLinks::luidFromIndex(::if_nametoindex(kTunnelLink));
    QString error;
    const bool ok = ipv6Server ? ks->engage(luid, QHostAddress(NetLab::kPeer6), kServerPort, {}, &error)
                               : ks->engage(luid, QHostAddress(NetLab::kPeer4), kServerPort, {}, &error);
    if (!ok) qWarning("%s", qPrintable(error));
    return ok;
}

void TestKillSwitchLeak::outbound_data()
{
    QTest::addColumn<QString>("kind"); // udp (with echo where a peer answers), tcp, icmp
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("expected"); // 0 passes (and the reply comes back), else the errno

    // The column is an int, so the mark is cast here and back to quint32 when the socket is
    // opened.
    const int mark = int(OrvoPlatform::kPermitSocketMark);
    QTest::newRow("udp server endpoint, reply back") << "udp" << NetLab::kPeer4 << 51820 << 0 << 0;
    QTest::newRow("tcp server endpoint, handshake") << "tcp" << NetLab::kPeer4 << 51820 << 0 << 0;
    // Same address as the server but another port; the row for another address keeps the port.
    // Together they show that both parts of the endpoint are matched.
    QTest::newRow("udp other port") << "udp" << NetLab::kPeer4 << 9999 << 0 << EPERM;
    // A dropped SYN is retried by the kernel, so connect only times out.
    QTest::newRow("tcp other port") << "tcp" << NetLab::kPeer4 << 9999 << 0 << ETIMEDOUT;
    QTest::newRow("udp other address") << "udp"
                                       << "203.0.113.5" << 51820 << 0 << EPERM;
    QTest::newRow("icmp v4") << "icmp" << NetLab::kPeer4 << 0 << 0 << EPERM;
    // The switch is engaged with an IPv4 server, so the peer's IPv6 address is not an endpoint
    // even on the same port.
    QTest::newRow("udp v6") << "udp" << NetLab::kPeer6 << 51820 << 0 << EPERM;
    QTest::newRow("tcp v6") << "tcp" << NetLab::kPeer6 << 51820 << 0 << ETIMEDOUT;
    // ICMPv6 stays open for neighbour discovery, as the filter table says.
    QTest::newRow("icmp v6 permitted") << "icmp" << NetLab::kPeer6 << 0 << 0 << 0;
    // The one-way kind checks only the send, as nobody answers at these addresses.
    QTest::newRow("through the tunnel") << "udp-oneway" << kTunnelPeer << 53 << 0 << 0;
    QTest::newRow("loopback") << "udp-oneway"
                              << "127.0.0.1" << 53 << 0 << 0;
    QTest::newRow("loopback v6") << "udp-oneway"
                                 << "::1" << 53 << 0 << 0;
    QTest::newRow("dhcp") << "dhcp" << NetLab::kPeer4 << 67 << 0 << 0;
    QTest::newRow("service socket, reply back") << "udp" << NetLab::kPeer4 << 9999 << mark << 0;
    // Packets split tunnelling sends past the tunnel carry a bit the switch lets out.
    QTest::newRow("split-tunnel bypass, reply back")
        << "udp" << NetLab::kPeer4 << 9999 << int(OrvoPlatform::kSplitBypassMark | 0x10) << 0;
    // 0x10 alone is blocked, while the row above passes with the same bit next to
    // kSplitBypassMark: the filter tests for its bit, not for the whole mark.
    QTest::newRow("other mark") << "udp" << NetLab::kPeer4 << 9999 << 0x10 << EPERM;
}

void TestKillSwitchLeak::outbound()
{
    QFETCH(QString, kind);
    QFETCH(QString, to);
    QFETCH(int, port);
    QFETCH(int, mark);
    QFETCH(int, expected);
    // A new switch for each row, removed when the function returns.
    KillSwitch ks;
    QVERIFY(engage(&ks));
    const Address target = address(to, quint16(port));
    if (kind == "tcp") {
        QCOMPARE(tcpConnect(target), expected);
    } else if (kind == "icmp") {
        QCOMPARE(ping(to), expected);
    } else {
        // Every row that reaches this branch is UDP. The DHCP case sends from client port 68; the
        // others leave the source port to the kernel.
        const int fd = openSocket(target.family, SOCK_DGRAM, 0, quint32(mark), {}, kind == "dhcp" ? 68 : 0);
        QCOMPARE(sendTo(fd, target, "probe"), expected);
        if (kind == "udp" && expected == 0) {
            // The answering socket follows from the port: 51820 is udpServer, the other echoed
            // rows use udpEcho. A reply that arrives proves the inbound side lets it in, which the
            // send alone would not.
            echoOnce(port == kServerPort ? udpServer : udpEcho);
            QVERIFY2(readable(fd, 1000), "the reply did not come back");
        }
        ::close(fd);
    }
}

void TestKillSwitchLeak::unsolicitedInboundDropped()
{
    const int local = openSocket(AF_INET, SOCK_DGRAM, 0, 0, NetLab::kLocal4, 5000);
    const Address to = address(NetLab::kLocal4, 5000);
    char buf[16];
    // Shows that the path works before the switch is up, so the later silence can be put down to
    // the filters. The datagram is read out, or the check below would find it.
    QCOMPARE(sendTo(udpEcho, to, "before"), 0);
    QVERIFY(readable(local, 1000));
    ::recv(local, buf, sizeof buf, 0);
    KillSwitch ks;
    QVERIFY(engage(&ks));
    // The peer's own send still succeeds: the switch filters in our namespace, so the drop happens
    // on arrival.
    QCOMPARE(sendTo(udpEcho, to, "during"), 0);
    QVERIFY(!readable(local, 300));
    ::close(local);
}

void TestKillSwitchLeak::earlierFlowsCut_data()
{
    QTest::addColumn<QString>("direction"); // who began the flow: "out" we did, "in" the peer
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("peerPort");
    QTest::addColumn<int>("localPort"); // one per row: conntrack remembers the earlier rows' flows
    QTest::newRow("v4, begun here") << "out" << NetLab::kPeer4 << int(kEchoPort) << 5001;
    // The peer's only IPv6 socket is udpServer6, hence the server port. It is blocked all the
    // same, since the switch is engaged for the IPv4 server.
    QTest::newRow("v6, begun here") << "out" << NetLab::kPeer6 << int(kServerPort) << 5002;
    QTest::newRow("v4, begun by the peer") << "in" << NetLab::kPeer4 << int(kEchoPort) << 5003;
}

// A flow that had both directions before the kill switch came up gets no pass
// from connection tracking: its next packet meets the filters. A session that
// blocks nothing is up meanwhile, so connections are tracked from the start.
void TestKillSwitchLeak::earlierFlowsCut()
{
    QFETCH(QString, direction);
    QFETCH(QString, peer);
    QFETCH(int, peerPort);
    QFETCH(int, localPort);
    const bool v6 = peer.contains(':');
    const int peerFd = v6 ? udpServer6 : udpEcho;
    const int local = openSocket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0, 0,
                                 v6 ? NetLab::kLocal6 : NetLab::kLocal4, quint16(localPort));
    const Address there = address(peer, quint16(peerPort));
    // Uses the crash key base so that its table stands beside the one `ks` creates later. The last
    // argument selects the mode that blocks nothing.
    KillSwitch earlier;
    earlier.keyBase = KillSwitch::kCrashKeyBase;
    QVERIFY(earlier.engage(0, QHostAddress(NetLab::kPeer4), kServerPort, {}, nullptr, {}, true));
    const Address here = address(v6 ? NetLab::kLocal6 : NetLab::kLocal4, quint16(localPort));
    char buf[16];
    if (direction == "out") {
        // A full round trip, so that connection tracking has seen both directions before `ks`
        // engages.
        QCOMPARE(sendTo(local, there, "before"), 0);
        echoOnce(peerFd);
        QVERIFY(readable(local, 1000));
    } else {
        QCOMPARE(sendTo(peerFd, here, "before"), 0);
        // echoOnce takes the datagram off `local`, so the drain after this branch finds nothing
        // there and must not block.
        echoOnce(local);
        QVERIFY(readable(peerFd, 1000));
        ::recv(peerFd, buf, sizeof buf, 0);
    }
    ::recv(local, buf, sizeof buf, MSG_DONTWAIT);
    KillSwitch ks;
    QVERIFY(engage(&ks));
    if (direction == "out") {
        // Outgoing drops show as an error on our send; incoming ones only as silence, as the
        // peer's send succeeds.
        QCOMPARE(sendTo(local, there, "during"), EPERM);
    } else {
        QCOMPARE(sendTo(peerFd, here, "during"), 0);
        QVERIFY(!readable(local, 300));
    }
    ::close(local);
}

// The listener is up before the peer connects, and the connect is non-blocking because this same
// thread goes on to accept. Closing the listener leaves the accepted connection open. The caller
// owns both descriptors; `*ours` is -1 when no connection arrived within two seconds.
bool TestKillSwitchLeak::peerConnects(const QString& local, quint16 port, int* ours, int* theirs)
{
    const Address here = address(local, port);
    const int listener = openSocket(here.family, SOCK_STREAM, 0, 0, local, port);
    ::listen(listener, 1);
    inPeer([&] {
        *theirs = openSocket(here.family, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(*theirs, reinterpret_cast<const sockaddr*>(&here.storage), here.length);
    });
    *ours = readable(listener, 2000) ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    return *ours >= 0;
}

void TestKillSwitchLeak::peerFlowsGetNoReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("local");
    QTest::addColumn<int>("localPort"); // one per row: conntrack remembers the earlier rows' flows
    QTest::newRow("udp v4") << "udp" << NetLab::kLocal4 << 5101;
    QTest::newRow("udp v6") << "udp" << NetLab::kLocal6 << 5102;
    QTest::newRow("tcp v4") << "tcp" << NetLab::kLocal4 << 5103;
    QTest::newRow("tcp v6") << "tcp" << NetLab::kLocal6 << 5104;
}

// A flow the peer began before the switch engaged (an exchange of datagrams,
// an inbound connection): our side's packets in it are answers as far as
// connection tracking goes, yet no filter of this switch let the flow in, so
// they must not leave through the physical link.
void TestKillSwitchLeak::peerFlowsGetNoReplies()
{
    QFETCH(QString, kind);
    QFETCH(QString, local);
    QFETCH(int, localPort);
    const bool v6 = local.contains(':');
    KillSwitch earlier; // blocks nothing; connections are tracked from the start
    earlier.keyBase = KillSwitch::kCrashKeyBase;
    QVERIFY(earlier.engage(0, QHostAddress(NetLab::kPeer4), kServerPort, {}, nullptr, {}, true));
    int ours = -1, theirs = -1;
    char buf[16];
    if (kind == "udp") {
        ours = openSocket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0, 0, local, quint16(localPort));
        // Borrowed from the class and left open at the end, unlike the TCP socket, which belongs
        // to this row.
        theirs = v6 ? udpServer6 : udpEcho;
        QCOMPARE(sendTo(theirs, address(local, quint16(localPort)), "hello"), 0);
        echoOnce(ours);
    } else {
        QVERIFY(peerConnects(local, quint16(localPort), &ours, &theirs));
        // MSG_NOSIGNAL turns a broken connection into an error, where SIGPIPE would end the whole
        // test program.
        QCOMPARE(::send(theirs, "hello", 5, MSG_NOSIGNAL), 5);
        QVERIFY(readable(ours, 1000));
        QCOMPARE(::recv(ours, buf, sizeof buf, 0), 5);
        QCOMPARE(::send(ours, "hi", 2, MSG_NOSIGNAL), 2);
    }
    // Proves the flow worked in both directions. The read that follows empties the peer's socket,
    // so anything readable later was sent after the switch came up.
    QVERIFY2(readable(theirs, 1000), "the flow did not work before the switch");
    QVERIFY(::recv(theirs, buf, sizeof buf, 0) > 0);

    KillSwitch ks;
    QVERIFY(engage(&ks));
    if (kind == "udp") {
        const QString peer = v6 ? NetLab::kPeer6 : NetLab::kPeer4;
        // Aims at the port the peer's socket is bound to, which makes this a packet of the same
        // flow and not a new one.
        QCOMPARE(sendTo(ours, address(peer, v6 ? kServerPort : kEchoPort), "during"), EPERM);
    } else {
        ::send(ours, "during", 6, MSG_NOSIGNAL); // queued; the segments must not get out
    }
    // For TCP this is the real check, since send succeeds as soon as the data is queued and says
    // nothing about the filters.
    QVERIFY(!readable(theirs, 500));
    ::close(ours);
    if (kind == "tcp") ::close(theirs);
}

void TestKillSwitchLeak::exceptionsAndModes_data()
{
    QTest::addColumn<QString>("setup"); // exceptions, include, crash (tunnel LUID 0)
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("expected");
    QTest::newRow("dns exception") << "exceptions"
                                   << "203.0.113.53" << 53 << 0;
    QTest::newRow("dns exception, dns over tls") << "exceptions"
                                                 << "203.0.113.53" << 853 << 0;
    QTest::newRow("site exception") << "exceptions"
                                    << "203.0.113.7" << int(kEchoPort) << 0;
    // A resolver inside an excepted range is not asked outside the tunnel.
    QTest::newRow("dns to a site exception") << "exceptions"
                                             << "203.0.113.7" << 53 << EPERM;
    QTest::newRow("dns over quic to a site exception") << "exceptions"
                                                       << "203.0.113.7" << 853 << EPERM;
    QTest::newRow("outside the site prefix") << "exceptions"
                                             << "203.0.113.200" << 53 << EPERM;
    QTest::newRow("v6 site exception") << "exceptions"
                                       << "2001:db8:5::1" << int(kEchoPort) << 0;
    QTest::newRow("v6 dns to a site exception") << "exceptions"
                                                << "2001:db8:5::1" << 53 << EPERM;
    QTest::newRow("dns through the tunnel") << "exceptions" << kTunnelPeer << 53 << 0;
    QTest::newRow("include mode blocks nothing") << "include"
                                                 << "203.0.113.200" << 53 << 0;
    QTest::newRow("include mode, v6") << "include" << NetLab::kPeer6 << 53 << 0;
    // With LUID 0 no tunnel is permitted, so the address that passes in the row for DNS through
    // the tunnel is blocked here.
    QTest::newRow("crash path blocks the tunnel") << "crash" << kTunnelPeer << 53 << EPERM;
    QTest::newRow("crash path keeps the server") << "crash" << NetLab::kPeer4 << int(kServerPort) << 0;
}

void TestKillSwitchLeak::exceptionsAndModes()
{
    QFETCH(QString, setup);
    QFETCH(QString, to);
    QFETCH(int, port);
    QFETCH(int, expected);
    KillSwitch ks;
    QString error;
    const quint64 luid =
        setup == "crash" ? 0 : OrvoPlatform::NetlinkLinks::luidFromIndex(::if_nametoindex(kTunnelLink));
    // All setups get the same exception lists. "not-an-address" is there on purpose: one unusable
    // entry must not make engage fail or cost the entries beside it.
    QVERIFY2(ks.engage(luid, QHostAddress(NetLab::kPeer4), kServerPort, {"203.0.113.53", "2001:db8:9::53"},
                       &error, {"203.0.113.0/25", "2001:db8:5::/48", "not-an-address"}, setup == "include"),
             qPrintable(error));
    const Address target = address(to, quint16(port));
    const int fd = openSocket(target.family, SOCK_DGRAM, 0);
    QCOMPARE(sendTo(fd, target, "probe"), expected);
    ::close(fd);
}

void TestKillSwitchLeak::removalEndsTheTable_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("disengage") << "disengage";
    QTest::newRow("handle closed") << "destroy";
    QTest::newRow("SIGKILL") << "sigkill";
    // A program started while engaged inherits nothing that keeps the table.
    QTest::newRow("disengage, a child still running") << "child";
}

void TestKillSwitchLeak::removalEndsTheTable()
{
    QFETCH(QString, how);
    const int fd = openSocket(AF_INET, SOCK_DGRAM, 0);
    const Address blocked = address(NetLab::kPeer4, 9999);
    // Declared out here so that it is still running when the table is checked at the end.
    QProcess child; // ended when the test is
    // SIGKILL needs a process of its own, and it leaves no chance for clean-up code, so the table
    // can go only because the kernel drops it with the holder's handle.
    if (how == "sigkill") {
        QProcess holder;
        holder.start(QStringLiteral(ORVO_TEST_BIN_DIR "/kill-switch-holder"), {});
        QVERIFY(holder.waitForReadyRead(5000));
        // The holder prints this once its switch is up; checking earlier could miss the table.
        QCOMPARE(holder.readAll(), QByteArray("engaged\n"));
        QVERIFY(tablePresent(table));
        QCOMPARE(sendTo(fd, blocked, "x"), EPERM);
        ::kill(pid_t(holder.processId()), SIGKILL);
        // Wait for the exit, or the check below could run while the handle is still open.
        QVERIFY(holder.waitForFinished(5000));
    } else {
        // On the heap so that it can be destroyed at a chosen point, before the final checks.
        auto ks = std::make_unique<KillSwitch>();
        QStringList lines;
        ks->log = [&lines](const QString& l) { lines << l; };
        QVERIFY(engage(ks.get(), true));
        QVERIFY(tablePresent(table));
        QCOMPARE(sendTo(fd, blocked, "x"), EPERM);
        if (how == "child") {
            child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(child.waitForStarted(5000));
        }
        // The "destroy" row skips this and leaves the removal to the destructor alone.
        if (how == "disengage" || how == "child") {
            ks->disengage();
            // 28 is the filter count for an IPv6 server without exceptions; a change to the set of
            // filters shows up here.
            QCOMPARE(lines.last(), QStringLiteral("kill-switch disengaged (28 filters removed)"));
        }
        ks.reset();
    }
    QVERIFY(!tablePresent(table));
    QCOMPARE(sendTo(fd, blocked, "x"), 0);
    ::close(fd);
}

// The crash guard's switch while a tunnel is up (tunnel permitted, nothing
// blocked) narrowed to its crash form: the same table, new rules, no gap.
void TestKillSwitchLeak::changeNarrowsInPlace()
{
    const quint64 luid = OrvoPlatform::NetlinkLinks::luidFromIndex(::if_nametoindex(kTunnelLink));
    KillSwitch ks;
    ks.keyBase = KillSwitch::kCrashKeyBase;
    QVERIFY(ks.engage(luid, QHostAddress(NetLab::kPeer4), kServerPort, {}, nullptr, {}, true));
    const int fd = openSocket(AF_INET, SOCK_DGRAM, 0);
    // Both sends pass first, so the refusals after the change come from the new rules. The same
    // socket is used throughout, and its earlier flows get no pass either.
    QCOMPARE(sendTo(fd, address(kTunnelPeer, 53), "x"), 0);
    QCOMPARE(sendTo(fd, address(NetLab::kPeer4, kEchoPort), "x"), 0);
    QString error;
    // LUID 0 takes away the tunnel permit and false ends the mode that blocks nothing; the server
    // endpoint has to stay open.
    QVERIFY2(ks.change(0, false, &error), qPrintable(error));
    QCOMPARE(sendTo(fd, address(kTunnelPeer, 53), "x"), EPERM);
    QCOMPARE(sendTo(fd, address(NetLab::kPeer4, kEchoPort), "x"), EPERM);
    QCOMPARE(sendTo(fd, address(NetLab::kPeer4, kServerPort), "x"), 0);
    const QString crashTable =
        OrvoPlatform::NftSession::tableName(KillSwitch::objectKey(KillSwitch::kCrashKeyBase));
    // Still present under the same name after the change, and gone after one disengage.
    QVERIFY(tablePresent(crashTable));
    ks.disengage();
    QVERIFY(!tablePresent(crashTable));
    ::close(fd);
}

// Neighbour discovery has no tracked flow: marking its packets must not stop
// them, or the peer can no longer find us over IPv6.
void TestKillSwitchLeak::neighbourDiscoveryKeepsWorking()
{
    KillSwitch ks;
    QVERIFY(engage(&ks, true));
    // Both neighbour caches are emptied, or a remembered link address would let the ping through
    // without any discovery.
    QCOMPARE(NetLab::run({"ip", "-6", "neigh", "flush", "all"}), 0);
    QCOMPARE(lab.runInPeer({"ip", "-6", "neigh", "flush", "all"}), 0);
    // The peer has to resolve our address before its echo request can leave, so our advertisement
    // must get out through the filters.
    QCOMPARE(lab.runInPeer({"ping", "-6", "-n", "-q", "-c", "1", "-W", "2", NetLab::kLocal6}), 0);
    // The peer's ping may have filled our cache again, so it is emptied once more to make our side
    // ask as well.
    QCOMPARE(NetLab::run({"ip", "-6", "neigh", "flush", "all"}), 0);
    QCOMPARE(ping(NetLab::kPeer6), 0);
}

QTEST_GUILESS_MAIN(TestKillSwitchLeak)
#include "test-kill-switch-leak.moc"
