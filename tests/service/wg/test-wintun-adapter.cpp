// The tunnel adapter wrapper and its text helpers. Privileged: the adapter
// cases create the TUN device "ORVO" in a private network namespace (the
// helper tables run without root).
#include "service/wg/wintun-adapter.h"

#include "platform/netlink-links.h"
#include "platform/tun-device.h"
#include "platform/wait-event.h"

#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace OrvoPlatform;
using OrvoTest::NetLab;

namespace {

// Checks the tunnel adapter wrapper at three levels: the address text helpers as data tables, the
// failure paths without a device, and a real TUN device whose pings the kernel answers.
// initTestCase tries to enter the private namespace once and leaves the reason for a failure in
// whyNot, which cleanup and requireRoot read. The device cases share the name ORVO, so cleanup
// runs between them to delete a leftover link. The packet cases build an echo request by hand,
// inject it through the adapter and recognise the kernel's reply by its identifier.
quint16 checksum(const quint8* data, int length)
{
    quint32 sum = 0;
    // Bytes pair up high byte first, so the sum does not depend on the host's byte order. The
    // bound stops before a lone last byte.
    for (int i = 0; i + 1 < length; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero: 0x12 adds 0x1200.
    if (length & 1) sum += quint32(data[length - 1] << 8);
    // Carries are added back into the low 16 bits. One fold can carry again, hence the loop:
    // 0x1FFFF gives 0x10000, which gives 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// An IPv4 ICMP echo request from `from` to `to` with identifier `id`.
QByteArray echoRequest(const char* from, const char* to, quint16 id)
{
    // IPv4 header without options, ICMP header and 16 payload bytes, 44 in all. The zero fill
    // matters: both checksum fields must be zero while their sums are taken.
    QByteArray p(20 + 8 + 16, '\0');
    auto* b = reinterpret_cast<quint8*>(p.data());
    // Version 4 and a header length of five 32-bit words, so ICMP starts at byte 20.
    b[0] = 0x45;
    // Only the low byte of the total length is written. That holds for 44 bytes; a packet above
    // 255 would need b[2] as well.
    b[3] = quint8(p.size());
    b[8] = 64; // TTL
    b[9] = 1;  // ICMP
    SocketAddress src, dst;
    SocketAddress::parseV4(from, &src);
    SocketAddress::parseV4(to, &dst);
    std::memcpy(b + 12, src.bytes.data(), 4);
    std::memcpy(b + 16, dst.bytes.data(), 4);
    // Covers the 20 header bytes only, and must come after the addresses are in place.
    const quint16 ipSum = checksum(b, 20);
    b[10] = quint8(ipSum >> 8);
    b[11] = quint8(ipSum);
    b[20] = 8; // echo request
    // High byte first. The reply carries the identifier back at the same offsets, where the packet
    // cases look for it.
    b[24] = quint8(id >> 8);
    b[25] = quint8(id);
    b[27] = 1; // sequence
    // Covers everything from the ICMP type to the end of the payload, so the identifier and
    // sequence have to be written before it.
    const quint16 icmpSum = checksum(b + 20, p.size() - 20);
    b[22] = quint8(icmpSum >> 8);
    b[23] = quint8(icmpSum);
    return p;
}

// Drops the exit code: a failed command shows up as text missing from the caller's contains
// checks.
QByteArray ipOutput(const QStringList& args)
{
    QByteArray out;
    NetLab::run(QStringList{"ip"} + args, &out);
    return out;
}

} // namespace

// QtTest runs the private slots in declaration order, feeds each test from the slot of the same
// name ending in _data, and calls cleanup after each row.
class TestWintunAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void deriveGatewayTable_data();
    void deriveGatewayTable();
    void parseIpv6Table_data();
    void parseIpv6Table();
    void parseIpv4Table_data();
    void parseIpv4Table();
    void missingExport_data();
    void missingExport();
    void libraryNotFound();
    void needsOpenAdapter();
    void adapterLifecycle();
    void packetsBothWays();
    void packetsHeldTogetherKeepTheirOwn();
    void framesWithOffloads_data();
    void framesWithOffloads();
    void reopensExistingAdapter();
    void existingAddressesAreSuccess();
    void failedAddressFailsConfigure();

private:
    void requireRoot();
    // Log lines from adapters passed to attach, cleared by cleanup so that a row sees only its
    // own.
    QStringList lines;
    // Call this before open, or the load and creation lines that the cases compare by position are
    // lost.
    WintunAdapter* attach(WintunAdapter& a)
    {
        a.setLogCallback([this](const QString& line) { lines << line; });
        return &a;
    }
    // Empty is taken to mean that the private namespace was entered; otherwise it holds the reason
    // it was not.
    QString whyNot;
};

void TestWintunAdapter::initTestCase()
{
    OrvoTest::enterPrivateNetworkNamespace(&whyNot);
}

void TestWintunAdapter::cleanup()
{
    lines.clear();
    // The guard keeps the delete away from the machine's own network when the namespace was not
    // entered. The result is ignored because a case that closed its adapter has already removed
    // the link.
    if (whyNot.isEmpty()) NetLab::run({"ip", "link", "del", "ORVO"});
}

void TestWintunAdapter::requireRoot()
{
    if (!whyNot.isEmpty()) QSKIP(qPrintable(whyNot));
}

// Text with exactly four dotted parts loses its prefix length and gets 1 as its last part; other
// text comes back as it is.
void TestWintunAdapter::deriveGatewayTable_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("gateway");
    QTest::newRow("plain") << "10.8.2.5"
                           << "10.8.2.1";
    QTest::newRow("with prefix") << "10.8.2.5/32"
                                 << "10.8.2.1";
    QTest::newRow("v6 unchanged") << "fd00::2"
                                  << "fd00::2";
    QTest::newRow("three parts unchanged") << "10.8.2"
                                           << "10.8.2";
    QTest::newRow("five parts unchanged") << "10.8.2.5.6"
                                          << "10.8.2.5.6";
    // The last part is replaced without being read, so bad text still yields a gateway. Parsing
    // rejects the address later, as adapterLifecycle shows.
    QTest::newRow("not checked") << "10.8.2.x"
                                 << "10.8.2.1";
}

void TestWintunAdapter::deriveGatewayTable()
{
    QFETCH(QString, address);
    QFETCH(QString, gateway);
    QCOMPARE(deriveGateway(address), gateway);
}

// A prefix length must lie in 1 to 128, and a missing one means 128. The prefix column is compared
// only where ok is true, so the 0 in refused rows is filler.
void TestWintunAdapter::parseIpv6Table_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("prefix");
    QTest::newRow("prefix 64") << "fd00::2/64" << true << 64;
    QTest::newRow("no prefix") << "fd00::2" << true << 128;
    QTest::newRow("prefix 1") << "fd00::2/1" << true << 1;
    QTest::newRow("prefix 128") << "fd00::2/128" << true << 128;
    QTest::newRow("prefix 0") << "fd00::2/0" << false << 0;
    QTest::newRow("prefix 129") << "fd00::2/129" << false << 0;
    QTest::newRow("prefix x") << "fd00::2/x" << false << 0;
    QTest::newRow("empty prefix") << "fd00::2/" << false << 0;
    // Many number parsers accept a leading plus sign; this row requires it to be refused.
    QTest::newRow("signed prefix") << "fd00::2/+64" << false << 0;
    QTest::newRow("v4 text") << "10.8.2.5" << false << 0;
}

void TestWintunAdapter::parseIpv6Table()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, prefix);
    quint8 bytes[16] = {};
    // No row expects -1, so a parser that succeeds without storing a prefix length fails the
    // comparison below.
    int parsed = -1;
    QCOMPARE(parseIpv6Address(text, bytes, &parsed), ok);
    if (!ok) return;
    QCOMPARE(parsed, prefix);
    // The bytes are in network order: fd00::2 starts with 0xFD and ends with 2.
    QCOMPARE(bytes[0], quint8(0xFD));
    QCOMPARE(bytes[15], quint8(2));
}

void TestWintunAdapter::parseIpv4Table_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("plain") << "198.51.100.5" << true << "198.51.100.5";
    QTest::newRow("prefix") << "198.51.100.5/24" << true << "198.51.100.5";
    QTest::newRow("two slashes") << "198.51.100.5/24/8" << true << "198.51.100.5";
    QTest::newRow("not an address") << "198.51.100.x" << false << "198.51.100.x";
    QTest::newRow("v6") << "fd00::2/64" << false << "fd00::2";
}

void TestWintunAdapter::parseIpv4Table()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, stripped);
    quint8 bytes[4] = {};
    QCOMPARE(parseIpv4Address(text, bytes), ok);
    QCOMPARE(stripPrefixLength(text), stripped);
    // Holds for the whole table because each accepted address ends in .5.
    if (ok) QCOMPARE(bytes[3], quint8(5));
}

void TestWintunAdapter::missingExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << "WintunCreateAdapter";
    QTest::newRow("never called") << "WintunDeleteDriver";
    QTest::newRow("send") << "WintunSendPacket";
    QTest::newRow("last") << "WintunGetRunningDriverVersion";
}

// Withholds one export per row and expects the same failure whichever it is, so a missing export
// stops open itself rather than the first call that would use it.
void TestWintunAdapter::missingExport()
{
    QFETCH(QString, name);
    WintunAdapter a;
    attach(a);
    const QByteArray missing = name.toLatin1();
    // The name is captured by value, and the comparison is by content rather than by pointer.
    // Other names go to the real table.
    a.setExportResolver([missing](const char* n) -> WintunAdapter::Proc {
        return missing == n ? nullptr : TunLibrary::resolve(n);
    });
    QString error;
    QVERIFY(!a.open(&error));
    QCOMPARE(error, QStringLiteral("wintun API unavailable"));
    // Cleared so that the next comparison proves the second open writes the message itself.
    error.clear();
    QVERIFY(!a.open(&error));
    QCOMPARE(error, QStringLiteral("wintun API unavailable"));
    // The load error is logged once; the failed load is final.
    QCOMPARE(lines, QStringList{"wintun.dll is missing export " + name});
}

// A null resolver acts as a library that cannot be found. The caller gets the same error as for a
// missing export; only the log tells the two apart.
void TestWintunAdapter::libraryNotFound()
{
    WintunAdapter a;
    attach(a);
    a.setExportResolver(nullptr);
    QString error;
    QVERIFY(!a.open(&error));
    QCOMPARE(error, QStringLiteral("wintun API unavailable"));
    QCOMPARE(lines,
             QStringList{"wintun.dll not found (looked next to the executable and on PATH); error 126"});
}

// Without an open adapter the configuring calls fail with a message, the packet calls and the wait
// event give null, and close is harmless. No device is made, so this runs without root.
void TestWintunAdapter::needsOpenAdapter()
{
    WintunAdapter a;
    QString error;
    QVERIFY(!a.configureIpv4("198.51.100.5", "", 1420, &error));
    QCOMPARE(error, QStringLiteral("adapter is not open"));
    error.clear();
    QVERIFY(!a.configureIpv6("2001:db8:2::5/64", 1420, &error));
    QCOMPARE(error, QStringLiteral("adapter is not open"));
    error.clear();
    QVERIFY(!a.startSession(&error));
    QCOMPARE(error, QStringLiteral("adapter is not open"));
    QVERIFY(!a.readWaitEvent());
    quint32 size = 0;
    QVERIFY(!a.receivePacket(&size));
    QVERIFY(!a.allocateSendPacket(64));
    a.close();
}

void TestWintunAdapter::adapterLifecycle()
{
    requireRoot();
    WintunAdapter a;
    attach(a);
    QString error;
    QVERIFY2(a.open(&error), qPrintable(error));
    // Opening an open adapter succeeds without a second creation; the log list near the end has no
    // extra line for it.
    QVERIFY(a.open(&error));
    LinkInfo link;
    QCOMPARE(NetlinkLinks::findByName("ORVO", &link), 0);
    QCOMPARE(a.luid(), link.luid);
    QCOMPARE(link.type, quint32(IfTypeTunnel));
    QVERIFY(lines.value(0).startsWith("wintun.dll loaded, driver version "));
    QCOMPARE(lines.value(1), QStringLiteral("adapter created: ORVO"));

    QVERIFY(!a.configureIpv4("198.51.100.x", "", 1420, &error));
    QCOMPARE(error, QStringLiteral("cannot parse IPv4 addresses '198.51.100.x'/'198.51.100.1'"));
    QVERIFY2(a.configureIpv4("198.51.100.5", "", 1420, &error), qPrintable(error));
    QVERIFY2(a.configureIpv6("2001:db8:2::5/64", 1420, &error), qPrintable(error));
    const QByteArray addresses = ipOutput({"addr", "show", "dev", "ORVO"});
    QVERIFY2(addresses.contains("mtu 1420"), addresses.constData());
    // An address without a prefix length goes on as /32. The gateway then lies outside the
    // interface's own network, which is why the next check on the routes expects a link-scope
    // route to it.
    QVERIFY(addresses.contains("inet 198.51.100.5/32"));
    QVERIFY(addresses.contains("inet6 2001:db8:2::5/64"));
    QVERIFY(ipOutput({"route"}).contains("198.51.100.1 dev ORVO proto 201 scope link"));
    QVERIFY(!a.configureIpv6("2001:db8:2::5/129", 0, &error));
    QCOMPARE(error, QStringLiteral("cannot parse IPv6 address '2001:db8:2::5/129'"));

    QVERIFY(a.startSession(&error));
    WaitEvent* event = a.readWaitEvent();
    QVERIFY(event);
    // A repeated start succeeds and keeps the same event, so a waiter holding the pointer is not
    // left on a stale one.
    QVERIFY(a.startSession(&error));
    QCOMPARE(a.readWaitEvent(), event);

    a.close();
    // The second close has nothing left to do and must not log again.
    a.close();
    QVERIFY(NetlinkLinks::findByName("ORVO", &link) != 0);
    // Skips the load and creation lines. The rejected addresses and the repeated open, start and
    // close leave no line, and the metric is logged once although both address families were
    // configured.
    QCOMPARE(lines.mid(2),
             (QStringList{"interface metric set to 1", "address configured: 198.51.100.5 via 198.51.100.1",
                          "address configured (v6): 2001:db8:2::5/64", "adapter closed"}));
    // The loaded library survives close.
    QVERIFY(a.open(&error));
    QCOMPARE(lines.last(), QStringLiteral("adapter created: ORVO"));
}

namespace {

// Opens the adapter on 198.51.100.5/24, starts its session and drops what the
// kernel sent first (router solicitations). Empty on success, else the error.
QString startDrained(WintunAdapter& a)
{
    QString error;
    // Each step needs the one before it, and the chain stops at the first failure with error still
    // holding that step's message.
    if (!a.open(&error) || !a.configureIpv4("198.51.100.5", "198.51.100.1/24", 1420, &error) ||
        !a.startSession(&error))
        return error.isEmpty() ? QStringLiteral("adapter did not start") : error;
    quint32 size = 0;
    // Null means nothing is waiting right now. The kernel may send more later, so callers still
    // have to pick out their replies by content.
    while (quint8* stale = a.receivePacket(&size))
        a.releaseReceivePacket(stale);
    return {};
}

} // namespace

void TestWintunAdapter::packetsBothWays()
{
    requireRoot();
    WintunAdapter a;
    const QString started = startDrained(a);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    quint32 size = 0;

    // The gateway side pings the adapter's address; the kernel answers into the adapter.
    const QByteArray request = echoRequest("198.51.100.1", "198.51.100.5", 0x4242);
    // Allocate at the exact size, fill, then send. sendPacket takes the buffer over, so it is
    // neither released nor touched afterwards.
    quint8* out = a.allocateSendPacket(quint32(request.size()));
    QVERIFY(out);
    std::memcpy(out, request.constData(), size_t(request.size()));
    a.sendPacket(out);
    bool answered = false;
    for (int tries = 0; tries < 20 && !answered; ++tries) {
        // The result is the index of the signalled event, so 0 is the only one given. Anything
        // else ends the wait: a single silent second is enough to give up.
        if (WaitEvent::waitAny({a.readWaitEvent()}, 1000) != 0) break;
        while (quint8* in = a.receivePacket(&size)) {
            // 28 is the IP header plus the ICMP header. The size test comes first so that a short
            // packet is not read past its end; then protocol 1, type 0 for an echo reply, and the
            // identifier 0x4242.
            answered |= size >= 28 && in[9] == 1 && in[20] == 0 && in[24] == 0x42 && in[25] == 0x42;
            a.releaseReceivePacket(in);
        }
    }
    QVERIFY(answered);
    // One byte over the limit is refused with null.
    QVERIFY(!a.allocateSendPacket(TunLibrary::kMaxPacketSize + 1));
    a.close();
}

namespace {

// Echo replies to `ids`, each received packet held until all are in: ids in arrival order.
QList<int> heldReplies(WintunAdapter& a, const QList<int>& ids)
{
    for (int id : ids) {
        const QByteArray request = echoRequest("198.51.100.1", "198.51.100.5", quint16(id));
        quint8* out = a.allocateSendPacket(quint32(request.size()));
        // The empty list fails the caller's comparison.
        if (!out) return {};
        std::memcpy(out, request.constData(), size_t(request.size()));
        a.sendPacket(out);
    }
    QList<quint8*> held;
    QList<int> seen;
    quint32 size = 0;
    for (int tries = 0; tries < 20 && seen.size() < ids.size(); ++tries) {
        if (WaitEvent::waitAny({a.readWaitEvent()}, 1000) != 0) break;
        while (quint8* in = a.receivePacket(&size)) {
            if (size >= 28 && in[9] == 1 && in[20] == 0) {
                // Deliberately not released yet, so that later receives happen while this buffer
                // is still in use.
                held << in;
                // Placeholder that keeps seen as long as held. The loop counts replies by it, and
                // the real identifier replaces it below.
                seen << -1;
            } else {
                a.releaseReceivePacket(in);
            }
        }
    }
    // Read only now, after every later receive: each held packet must still be its own.
    for (int i = 0; i < held.size(); ++i) {
        // Bytes 0x43 and 0x01 give 0x4301. A buffer overwritten by a later receive would show a
        // repeated or foreign identifier here.
        seen[i] = held[i][24] << 8 | held[i][25];
        a.releaseReceivePacket(held[i]);
    }
    return seen;
}

} // namespace

// Received packets keep their bytes until released, however many are held,
// and released buffers carry the next packets whole.
void TestWintunAdapter::packetsHeldTogetherKeepTheirOwn()
{
    requireRoot();
    WintunAdapter a;
    const QString started = startDrained(a);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QList<int> first = heldReplies(a, {0x4301, 0x4302, 0x4303});
    // The test does not rely on arrival order, only on each identifier turning up once.
    std::sort(first.begin(), first.end());
    QCOMPARE(first, (QList<int>{0x4301, 0x4302, 0x4303}));
    QCOMPARE(heldReplies(a, {0x4304}), QList<int>{0x4304});
    a.close();
}

void TestWintunAdapter::framesWithOffloads_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("offloads") << false;
    QTest::newRow("offloads refused") << true;
}

// With offloads the session moves frames, a virtio-net header before each
// packet; refused, it stays on packets and moves no frames.
void TestWintunAdapter::framesWithOffloads()
{
    requireRoot();
    QFETCH(bool, refused);
    WintunAdapter a;
    // Hides the member of the same name: the checks below read the list that this case's own
    // callback fills.
    QStringList lines;
    a.setLogCallback([&](const QString& line) { lines << line; });
    if (refused) a.refuseOffloads();
    QString error;
    // Offloads need a running session, so the call fails here whether they are refused or not.
    QVERIFY(!a.startOffloads());
    QVERIFY(a.open(&error));
    QVERIFY(a.configureIpv4("198.51.100.5", "198.51.100.1/24", 1420, &error));
    QVERIFY(a.startSession(&error));
    QCOMPARE(a.startOffloads(), !refused);
    QCOMPARE(a.offloads(), !refused);
    QVERIFY(lines.last().startsWith(refused ? "tun offloads off" : "tun offloads on: checksum, TSO"));
    const QByteArray request = echoRequest("198.51.100.1", "198.51.100.5", 0x4343);
    // An all-zero virtio-net header says that no checksum is left to fill in and no segmentation
    // is wanted, which fits a packet with both checksums already computed.
    const QByteArray frame = QByteArray(int(TunLibrary::kFrameHeaderSize), '\0') + request;
    QCOMPARE(a.sendFrame(reinterpret_cast<const quint8*>(frame.constData()), quint32(frame.size())),
             !refused);
    if (refused) {
        quint8 buffer[2048];
        QCOMPARE(a.receiveFrame(buffer, sizeof buffer), 0u);
        a.close();
        return;
    }
    // With segmentation offload the kernel may hand over one packet of up to 64 KiB, far above the
    // MTU of 1420.
    std::vector<quint8> buffer(TunLibrary::kFrameHeaderSize + 65536);
    bool answered = false;
    for (int tries = 0; tries < 20 && !answered; ++tries) {
        if (WaitEvent::waitAny({a.readWaitEvent()}, 1000) != 0) break;
        // Frames are copied into the caller's buffer, so there is nothing to release; 0 means none
        // is waiting.
        while (const quint32 n = a.receiveFrame(buffer.data(), quint32(buffer.size()))) {
            const quint8* in = buffer.data() + TunLibrary::kFrameHeaderSize;
            // buffer[1] is the header's segmentation type, and 0 marks a single whole packet. The
            // remaining offsets are those of packetsBothWays, counted after the frame header.
            answered |= n >= TunLibrary::kFrameHeaderSize + 28 && buffer[1] == 0 && in[9] == 1 &&
                        in[20] == 0 && in[24] == 0x43 && in[25] == 0x43;
        }
    }
    QVERIFY(answered);
    a.close();
    QVERIFY(!a.offloads());
}

void TestWintunAdapter::reopensExistingAdapter()
{
    requireRoot();
    // Creates a persistent device that exists before the wrapper opens it.
    QCOMPARE(NetLab::run({"ip", "tuntap", "add", "ORVO", "mode", "tun"}), 0);
    LinkInfo before;
    QCOMPARE(NetlinkLinks::findByName("ORVO", &before), 0);
    WintunAdapter a;
    attach(a);
    QString error;
    QVERIFY2(a.open(&error), qPrintable(error));
    QCOMPARE(lines.value(1), QStringLiteral("adapter reopened: ORVO"));
    // The same LUID shows that open took over the existing device instead of replacing it.
    QCOMPARE(a.luid(), before.luid);
    a.close();
    LinkInfo after;
    // Close removes the device even though the wrapper did not create it.
    QVERIFY(NetlinkLinks::findByName("ORVO", &after) != 0);
}

void TestWintunAdapter::existingAddressesAreSuccess()
{
    requireRoot();
    WintunAdapter a;
    QString error;
    QVERIFY(a.open(&error));
    // Puts the same addresses on the device first, so that the wrapper's own attempts meet
    // duplicates.
    QCOMPARE(NetLab::run({"ip", "addr", "add", "198.51.100.5/32", "dev", "ORVO"}), 0);
    // nodad skips duplicate address detection, so the address is usable at once instead of
    // tentative.
    QCOMPARE(NetLab::run({"ip", "-6", "addr", "add", "2001:db8:2::5/64", "dev", "ORVO", "nodad"}), 0);
    QVERIFY2(a.configureIpv4("198.51.100.5", "", 0, &error), qPrintable(error));
    QVERIFY2(a.configureIpv6("2001:db8:2::5/64", 0, &error), qPrintable(error));
    QVERIFY(a.configureIpv4("198.51.100.5", "", 0, &error));
    a.close();
}

void TestWintunAdapter::failedAddressFailsConfigure()
{
    requireRoot();
    WintunAdapter a;
    attach(a);
    QString error;
    QVERIFY(a.open(&error));
    // The device vanishes behind the wrapper's back.
    QCOMPARE(NetLab::run({"ip", "link", "del", "ORVO"}), 0);
    // Drops the load and creation lines, leaving only what the failing calls log.
    lines.clear();
    QVERIFY(!a.configureIpv4("198.51.100.5", "", 1420, &error));
    QCOMPARE(error, QStringLiteral("CreateUnicastIpAddressEntry failed (error 1168)"));
    // The failed interface lookup is only logged and the work goes on; the failed address creation
    // is what ends the call and supplies the error.
    QCOMPARE(lines, (QStringList{"GetIpInterfaceEntry failed (error 1168)",
                                 "CreateUnicastIpAddressEntry failed (error 1168)"}));
    QVERIFY(!a.configureIpv6("2001:db8:2::5/64", 1420, &error));
    QCOMPARE(error, QStringLiteral("CreateUnicastIpAddressEntry (v6) failed (error 1168)"));
    a.close();
}

QTEST_GUILESS_MAIN(TestWintunAdapter)
#include "test-wintun-adapter.moc"
