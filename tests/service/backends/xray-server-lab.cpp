/*
 * Runs a v2ray server with web, DNS and TLS-probe responders in a peer network namespace, and
 * gives tests the client profiles and measurements to use against it. prepareHost() checks the
 * tools and enters a private namespace; start() then builds in a fixed order: peer addresses and
 * packet counters, certificates, responder sockets, their threads, the server. Client traffic
 * enters at one of four inbounds and leaves directly, or redirected to the probe responder. The
 * kPorts table ties inbounds, profiles and the wait for the server together. The destructor stops
 * the threads before the server.
 */
#include "tests/service/backends/xray-server-lab.h"

#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;

namespace OrvoTest {

namespace {

// The server's redirect and the probe responder's socket both use this port and have to agree.
constexpr quint16 kProbeTargetsPort = 8443; // on the peer's loopback
const QByteArray kTlsAlert = QByteArray::fromHex("15030300020228");

struct Port
{
    const char* protocol;
    int port;
};
// writeServerConfig() and profile() look their ports up here and startServer() waits for each
// entry, so an entry without an inbound would keep the server from ever counting as up.
constexpr Port kPorts[] = {{"vmess", 10001}, {"trojan", 10002}, {"shadowsocks", 10003}, {"vless", 10004}};

quint32 ip(const char* text)
{
    quint32 a = 0;
    OrvoPlatform::parseIp4(text, &a);
    return a;
}

// Gives 0 for a protocol that is not in the table.
int portOf(const QString& protocol)
{
    for (const Port& p : kPorts)
        if (protocol == QLatin1String(p.protocol)) return p.port;
    return 0;
}

QString dotted(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The state and parent of /proc/<pid>/stat, after the name in parentheses.
QList<QByteArray> statFields(const QString& pid)
{
    const QByteArray stat = readAll("/proc/" + pid + "/stat");
    // Searches for the last ')', since a process name may itself hold parentheses and spaces: "12
    // (a) b) S 1 ..." gives "S" and "1". For a process that is gone the text is empty, and so is
    // field 0, which is how callers notice.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// "net:[<inode>]" of a process's network namespace.
QByteArray namespaceOf(const QString& pid)
{
    char link[64];
    // readlink() adds no terminating zero, so the length has to come from its result. A process
    // that has ended gives an empty name.
    const ssize_t n = ::readlink(qPrintable("/proc/" + pid + "/ns/net"), link, sizeof link);
    return n > 0 ? QByteArray(link, int(n)) : QByteArray();
}

// Replaces the file's contents; true only when the whole text was accepted.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A listening or bound socket; false when any step fails.
bool openBound(IpSocket::Kind kind, Ip4Endpoint at, IpSocket* out)
{
    // Address reuse has to be set before bind() to have an effect. Datagram sockets skip listen(),
    // which applies to streams only.
    return IpSocket::open(kind, out) == 0 && out->setReuseAddress() == 0 && out->bind(at) == 0 &&
           (kind == IpSocket::Kind::Datagram || out->listen(16) == 0);
}

// Reads byte by byte so that nothing after the newline is taken from the socket. It also stops at
// 512 bytes, at a close, or when ms pass without a byte, and then returns what it has, without a
// newline at the end. The wait starts anew for each byte.
QByteArray readLine(IpSocket& s, int ms)
{
    QByteArray line;
    char c;
    while (!line.endsWith('\n') && line.size() < 512 && s.waitReadable(ms) == 1 && s.receive(&c, 1) == 1)
        line.append(c);
    return line;
}

// The A query of the tunnel DNS probe's shape, for example.com.
QByteArray query(quint16 id)
{
    QByteArray q;
    q.append(char(id >> 8)).append(char(id & 0xFF));
    q.append(QByteArray::fromHex("01000001000000000000"));
    q.append("\x07"
             "example"
             "\x03"
             "com",
             13)
        .append('\0');
    q.append(QByteArray::fromHex("00010001"));
    return q;
}

} // namespace

// Shutting the sockets down releases the threads blocked in accept(), while the DNS thread sees
// stopping at its next poll. After a start() that failed early there are no threads to join, and
// stopServer() copes with a missing server.
XrayServerLab::~XrayServerLab()
{
    stopping = true;
    for (IpSocket* s : {&web, &dns, &probeTargets})
        s->shutdownBoth();
    for (std::thread& t : threads)
        t.join();
    stopServer();
}

// Looks for the programs before entering the namespace, so a host without them is left as it was.
bool XrayServerLab::prepareHost(QString* why)
{
    if (QStandardPaths::findExecutable("v2ray").isEmpty()) {
        *why = QStringLiteral("needs v2ray (Debian package in scripts/packages-xray.txt)");
        return false;
    }
    if (NetLab::run({"openssl", "version"}) != 0) {
        *why = QStringLiteral("needs openssl");
        return false;
    }
    return enterPrivateNetworkNamespace(why);
}

bool XrayServerLab::start(QString* why)
{
    if (!dir.isValid()) return (*why = QStringLiteral("no temporary folder")), false;
    if (!lab.start(why)) return false;
    // The web and DNS addresses go on the peer's loopback, where openResponders() binds to them
    // later. The nft rules have a counter and no verdict: they let packets pass and count what
    // arrives over lab1 for port 9 or as a ping. strays() reads them and sendStrays() triggers
    // them.
    const QList<QStringList> peer = {
        {"ip", "addr", "add", QString(kWeb) + "/32", "dev", "lo"},
        {"ip", "addr", "add", QString(kDns) + "/32", "dev", "lo"},
        {"nft", "add", "table", "inet", "stray"},
        {"nft", "add", "chain", "inet", "stray", "in", "{", "type", "filter", "hook", "input", "priority",
         "0", ";", "}"},
        {"nft", "add", "rule", "inet", "stray", "in", "iifname", "lab1", "udp", "dport", "9", "counter"},
        {"nft", "add", "rule", "inet", "stray", "in", "iifname", "lab1", "tcp", "dport", "9", "counter"},
        {"nft", "add", "rule", "inet", "stray", "in", "iifname", "lab1", "icmp", "type", "echo-request",
         "counter"},
    };
    for (const QStringList& c : peer) {
        if (lab.runInPeer(c) != 0)
            return (*why = QStringLiteral("'%1' failed in the peer").arg(c.join(' '))), false;
    }
    if (!makeCertificates(why) || !openResponders(why)) return false;
    // The threads start only once their sockets are open, and a failure before this point leaves
    // none behind.
    threads.emplace_back([this] { serveWeb(); });
    threads.emplace_back([this] { serveDns(); });
    threads.emplace_back([this] { serveProbeTargets(); });
    // Programs started from here on inherit this, and Go programs such as v2ray then take their
    // root certificates from the test CA's file. It has to follow makeCertificates(), which writes
    // that file.
    qputenv("SSL_CERT_FILE", QFile::encodeName(dir.filePath("ca.pem")));
    return writeServerConfig() && startServer(why);
}

// Three openssl steps that build on each other's files: a self-signed CA, a key and request for
// the server, and the server certificate signed by the CA.
bool XrayServerLab::makeCertificates(QString* why)
{
    const QString ext = dir.filePath("server.ext");
    // The certificate names both kSni and the peer's address, so it fits clients that check either
    // one; profile() sets a server name for VLESS only. The extensions go in a file of their own
    // because "x509 -req" does not take them from the request by default.
    writeFile(ext, QByteArray("subjectAltName=DNS:") + kSni + ",IP:" + NetLab::kPeer4 +
                       "\nextendedKeyUsage=serverAuth\n");
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         dir.filePath("ca.key"), "-out", dir.filePath("ca.pem"), "-days", "2", "-subj",
         "/CN=ORVO Test Xray CA"},
        {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         dir.filePath("server.key"), "-out", dir.filePath("server.csr"), "-subj",
         QStringLiteral("/CN=%1").arg(kSni)},
        {"x509", "-req", "-in", dir.filePath("server.csr"), "-CA", dir.filePath("ca.pem"), "-CAkey",
         dir.filePath("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", ext, "-out",
         dir.filePath("server.pem")},
    };
    for (const QStringList& step : steps) {
        QByteArray out;
        if (NetLab::run(QStringList{"openssl"} + step, &out) != 0) {
            *why = QStringLiteral("openssl %1 failed: %2").arg(step.first(), QString::fromLocal8Bit(out));
            return false;
        }
    }
    return true;
}

// Trojan and VLESS get the TLS settings, while VMess and Shadowsocks run over plain TCP. The
// identifiers and passwords are the same constants that profile() hands the client, so both sides
// match.
bool XrayServerLab::writeServerConfig()
{
    const QJsonObject tls{
        {"network", "tcp"},
        {"security", "tls"},
        {"tlsSettings",
         QJsonObject{{"certificates", QJsonArray{QJsonObject{{"certificateFile", dir.filePath("server.pem")},
                                                             {"keyFile", dir.filePath("server.key")}}}}}}};
    auto inbound = [](const char* protocol, const QJsonObject& settings) {
        return QJsonObject{{"listen", NetLab::kPeer4},
                           {"port", portOf(protocol)},
                           {"protocol", protocol},
                           {"settings", settings}};
    };
    QJsonObject trojan = inbound("trojan", {{"clients", QJsonArray{QJsonObject{{"password", kPassword}}}}});
    trojan.insert("streamSettings", tls);
    QJsonObject vless =
        inbound("vless", {{"clients", QJsonArray{QJsonObject{{"id", kUuid}}}}, {"decryption", "none"}});
    vless.insert("streamSettings", tls);
    const QJsonArray inbounds{
        inbound("vmess", {{"clients", QJsonArray{QJsonObject{{"id", kUuid}, {"alterId", 0}}}}}), trojan,
        inbound("shadowsocks", {{"method", "aes-256-gcm"}, {"password", kPassword}, {"network", "tcp,udp"}}),
        vless};
    // v2ray sends what no rule matches to the first outbound, so "direct" has to stay in front.
    // The second one ignores the requested destination and dials the probe responder on the peer's
    // loopback.
    const QJsonArray outbounds{
        QJsonObject{{"protocol", "freedom"}, {"tag", "direct"}},
        QJsonObject{
            {"protocol", "freedom"},
            {"tag", "probe-targets"},
            {"settings", QJsonObject{{"redirect", QStringLiteral("127.0.0.1:%1").arg(kProbeTargetsPort)}}}}};
    // The three addresses the end-to-end probe may try. Routing them here means the probe gets its
    // TLS answer inside the lab, without the real hosts.
    const QJsonObject rule{{"type", "field"},
                           {"ip", QJsonArray{"1.1.1.1/32", "8.8.8.8/32", "9.9.9.9/32"}},
                           {"outboundTag", "probe-targets"}};
    const QJsonObject config{{"log", QJsonObject{{"loglevel", "warning"}}},
                             {"inbounds", inbounds},
                             {"outbounds", outbounds},
                             {"routing", QJsonObject{{"rules", QJsonArray{rule}}}}};
    return writeFile(dir.filePath("server.json"), QJsonDocument(config).toJson());
}

// Asks ss in the peer for listening sockets, up to 100 rounds with 50 ms between them, until the
// ports in kPorts all show up. It gives up early if v2ray has exited, and reports v2ray's output
// in why.
bool XrayServerLab::startServer(QString* why)
{
    server = lab.startInPeer({"v2ray", "-config", dir.filePath("server.json")});
    // Up once every inbound takes connections.
    for (int i = 0; i < 100; ++i) {
        QByteArray out;
        lab.runInPeer({"ss", "-Htln"}, &out);
        bool all = true;
        for (const Port& p : kPorts)
            all = all && out.contains(QByteArray(NetLab::kPeer4) + ":" + QByteArray::number(p.port));
        if (all) return true;
        if (server->state() == QProcess::NotRunning) break;
        // Serves as the pause between rounds and also lets QProcess notice an exit; with no event
        // loop running, state() would otherwise stay out of date.
        server->waitForFinished(50);
    }
    *why = QStringLiteral("v2ray server did not come up: %1").arg(QString::fromLocal8Bit(server->readAll()));
    return false;
}

// Resetting the pointer makes a second call harmless, so a test may stop the server itself before
// the destructor does.
void XrayServerLab::stopServer()
{
    if (!server) return;
    server->kill();
    // Reaps the process before the QProcess is deleted.
    server->waitForFinished(5000);
    delete server;
    server = nullptr;
}

// Steps into the peer namespace for as long as it takes to open the sockets, then back. setns()
// moves only the calling thread, and afterwards the responder threads can use the sockets from
// this side.
bool XrayServerLab::openResponders(QString* why)
{
    const int own = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int peer = ::open(qPrintable("/run/netns/" + lab.peerNamespace()), O_RDONLY | O_CLOEXEC);
    bool ok = own >= 0 && peer >= 0 && ::setns(peer, CLONE_NEWNET) == 0;
    if (ok) {
        // Sockets keep the namespace they were made in.
        ok = openBound(IpSocket::Kind::Stream, {ip(kWeb), kWebPort}, &web) &&
             openBound(IpSocket::Kind::Datagram, {ip(kDns), 53}, &dns) &&
             openBound(IpSocket::Kind::Stream, {ip("127.0.0.1"), kProbeTargetsPort}, &probeTargets);
        // setns() stands first so that it runs even when a socket failed to open; with the
        // operands swapped, such a failure would leave the thread in the peer namespace.
        ok = ::setns(own, CLONE_NEWNET) == 0 && ok;
    }
    for (int fd : {own, peer})
        if (fd >= 0) ::close(fd);
    if (!ok) *why = QStringLiteral("cannot open the responders in the peer namespace");
    return ok;
}

void XrayServerLab::serveWeb()
{
    IpSocket c;
    Ip4Endpoint from;
    while (!stopping && web.accept(&c, &from) == 0) {
        const QByteArray line = readLine(c, 3000).trimmed();
        const QByteArray answer = line + " from " + dotted(from.address).toLatin1() + "\n";
        c.send(answer.constData(), size_t(answer.size()));
        c.close();
    }
}

void XrayServerLab::serveDns()
{
    while (!stopping) {
        // Wakes every 100 ms to look at stopping.
        if (dns.waitReadable(100) != 1) continue;
        char q[512];
        Ip4Endpoint from;
        const long n = dns.receiveFrom(q, sizeof q, &from);
        if (n < 12) continue;
        QByteArray reply(q, int(n));
        reply[2] = char(0x81); // a response, recursion desired
        reply[3] = char(0x80); // recursion available, no error
        reply[7] = 1;          // one answer: the question's name, A, IN, 60 s
        // The bytes c00c point back to the name at offset 12, right after the header. These 12
        // bytes and the 4 of the address are the 16 that lookUp() expects beyond its query.
        reply.append(QByteArray::fromHex("c00c000100010000003c0004"));
        const quint32 a = ip(kDnsAnswer);
        reply.append(char(a >> 24)).append(char(a >> 16)).append(char(a >> 8)).append(char(a));
        dns.sendTo(reply.constData(), size_t(reply.size()), from);
    }
}

// Plays the probe targets: anything received within 3 s counts as a hello, and the alert is sent
// in either case, which is enough of a TLS answer for the probe.
void XrayServerLab::serveProbeTargets()
{
    IpSocket c;
    while (!stopping && probeTargets.accept(&c, nullptr) == 0) {
        char hello[64];
        if (c.waitReadable(3000) == 1 && c.receive(hello, sizeof hello) > 0) ++hellos;
        c.send(kTlsAlert.constData(), size_t(kTlsAlert.size()));
        c.close();
    }
}

// A client configuration that fits the server's inbound for this protocol, with the kill switch
// on. Each protocol gets only the credentials it uses: an identifier for VMess and VLESS, a
// password for Trojan and Shadowsocks, and a cipher for Shadowsocks as well, equal to the one in
// writeServerConfig().
OrvoProto::InterfaceConfig XrayServerLab::profile(const QString& protocol) const
{
    OrvoProto::InterfaceConfig p;
    p.protocol = QStringLiteral("xray");
    p.xrayProtocol = protocol;
    p.serverIpv4AddrIn = QLatin1String(NetLab::kPeer4);
    p.xrayServerPort = portOf(protocol);
    p.primaryDnsServer = QLatin1String(kDns);
    p.killSwitchEnabled = true;
    if (protocol == QLatin1String("vmess") || protocol == QLatin1String("vless"))
        p.xrayUuid = QLatin1String(kUuid);
    if (protocol == QLatin1String("trojan") || protocol == QLatin1String("shadowsocks"))
        p.xrayPassword = QLatin1String(kPassword);
    if (protocol == QLatin1String("shadowsocks")) p.xrayMethod = QStringLiteral("aes-256-gcm");
    if (protocol == QLatin1String("vless")) p.xraySni = QLatin1String(kSni);
    return p;
}

// Adds up the packet counts of the three rules: "counter packets 2 bytes 120" contributes 2. The
// counters run on from start(), so a test has to compare two readings.
quint64 XrayServerLab::strays() const
{
    QByteArray out;
    lab.runInPeer({"nft", "list", "chain", "inet", "stray", "in"}, &out);
    quint64 sum = 0;
    QRegularExpressionMatchIterator it = QRegularExpression(R"(counter packets (\d+))").globalMatch(out);
    while (it.hasNext())
        sum += it.next().captured(1).toULongLong();
    return sum;
}

// Sends one of each kind the counters watch: UDP and TCP to port 9, and a ping. Results are
// dropped, since whether anything got through is read from strays().
void XrayServerLab::sendStrays() const
{
    const Ip4Endpoint target{ip(NetLab::kPeer4), 9};
    IpSocket udp, tcp;
    if (IpSocket::open(IpSocket::Kind::Datagram, &udp) == 0) udp.sendTo("x", 1, target);
    // Non-blocking with a wait of at most 1 s, because a connect() whose packets are dropped would
    // otherwise hang for long.
    if (IpSocket::open(IpSocket::Kind::Stream, &tcp) == 0 && tcp.setNonBlocking(true) == 0 &&
        tcp.connect(target) == EINPROGRESS)
        tcp.waitWritable(1000);
    NetLab::ping(QLatin1String(NetLab::kPeer4));
}

// Sends a line to the web responder and returns its answer without the newline. An empty result
// stands for any failure: no connection within 5 s, an incomplete send, or no reply.
QByteArray XrayServerLab::askWeb(const QByteArray& line)
{
    IpSocket s;
    if (IpSocket::open(IpSocket::Kind::Stream, &s) != 0 || s.setNonBlocking(true) != 0) return {};
    const int rc = s.connect({ip(kWeb), kWebPort});
    // A socket also turns writable when the connection failed, so the pending error has to be
    // looked at as well.
    if (rc == EINPROGRESS && (s.waitWritable(5000) != 1 || s.pendingError() != 0)) return {};
    if (rc != 0 && rc != EINPROGRESS) return {};
    const QByteArray out = line + "\n";
    if (s.waitWritable(1000) != 1 || s.send(out.constData(), size_t(out.size())) != out.size()) return {};
    return readLine(s, 5000).trimmed();
}

// Asks the lab's DNS server once, without a retry, and returns the address in dotted form, or
// nothing after 5 s of silence or an unfit reply.
QString XrayServerLab::lookUp()
{
    IpSocket s;
    if (IpSocket::open(IpSocket::Kind::Datagram, &s) != 0) return {};
    const quint16 id = 0x4f52;
    const QByteArray q = query(id);
    s.sendTo(q.constData(), size_t(q.size()), {ip(kDns), 53});
    char reply[512];
    Ip4Endpoint from;
    if (s.waitReadable(5000) != 1) return {};
    const long n = s.receiveFrom(reply, sizeof reply, &from);
    // A failed receive gives a negative n and is caught by the length check too. The identifier is
    // compared byte by byte in network order.
    if (n < q.size() + 16 || quint8(reply[0]) != (id >> 8) || quint8(reply[1]) != (id & 0xFF)) return {};
    // The answer record comes last in the reply and ends with the address, so the last four bytes
    // are what is wanted.
    const auto* a = reinterpret_cast<const quint8*>(reply + n - 4);
    return dotted(quint32(a[0]) << 24 | quint32(a[1]) << 16 | quint32(a[2]) << 8 | a[3]);
}

// Lists the client-side programs as "name pid parent". Comparing namespaces leaves out the lab's
// own v2ray server, which runs in the peer. The list is sorted, so two of them can be compared
// directly.
QStringList XrayServerLab::programsHere()
{
    const QByteArray own = namespaceOf(QStringLiteral("self"));
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries of /proc that are not numbers, such as "self", convert to 0 and are passed over.
        if (pid.toInt() <= 0 || namespaceOf(pid) != own) continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.value(0).isEmpty() || fields.value(0) == "Z") continue;
        const QString name = QString::fromLatin1(readAll("/proc/" + pid + "/comm")).trimmed();
        // The kernel cuts the name in comm to 15 characters; the longest one here has 14, so whole
        // names can be compared.
        if (name == "orvo-xrayhost" || name == "orvo-tun2socks" || name == "v2ray")
            found << QStringLiteral("%1 %2 %3").arg(name, pid, QString::fromLatin1(fields.value(1)));
    }
    found.sort();
    return found;
}

// Takes entries as programsHere() returns them and looks up the pid, their second word. A process
// that is gone has an empty state and one waiting to be reaped has Z; neither counts as alive. An
// empty list gives false.
bool XrayServerLab::anyAlive(const QStringList& programs)
{
    for (const QString& p : programs) {
        const QByteArray state = statFields(p.section(' ', 1, 1)).value(0);
        if (!state.isEmpty() && state != "Z") return true;
    }
    return false;
}

} // namespace OrvoTest
