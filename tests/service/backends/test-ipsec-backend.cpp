// Privileged: needs root for a private network namespace; skips otherwise.
// The backend's activation, roll-back and failures with a dialler of the
// test's own that brings up a TUN device as the miniport; the routes, kill
// switch and DNS policy are real, in the namespace.
#include "platform/adapter-dns-table.h"
#include "platform/error-codes.h"
#include "platform/ipsec-errors.h"
#include "platform/netlink-links.h"
#include "platform/tun-device.h"
#include "service/backends/ipsec-backend.h"
#include "tests/service/net/hosts-fixture.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace OrvoPlatform;
using OrvoTest::NetLab;

namespace {

// The name is also spelled out as a literal in the route and nft checks below, so a change here
// has to be made there too.
constexpr const char* kMiniport = "orvoike0";

// Stands in for the server: a dial ends as `outcome` says.
class FakeDialer : public IpsecDialer
{
public:
    // Only NotStarted makes dial() itself fail. In the other four the dial starts and hands out a
    // handle, so the backend has something to hang up.
    enum class Outcome
    {
        Connect,
        Refused,       // the server refuses with `refusal`
        NeverComplete, // no notification at all
        NoMiniport,    // connected, but no adapter appears
        NotStarted,    // the dial does not start
    };

    explicit FakeDialer(const QString& folder) : IpsecDialer(folder) {}
    // A check that fails in mid-test returns early, without a deactivate. Closing the adapter here
    // keeps the device from reaching the next test.
    ~FakeDialer() override { dropAdapter(); }

    // Nothing is written to disk. The entry is kept so that a test can compare the server and the
    // CA paths the backend chose.
    Result writeEntry(const StrongswanEntry& e) override
    {
        ++entries;
        entry = e;
        return {};
    }
    // The notifier is called from inside the dial, before it returns, so the whole outcome is
    // known without an event loop. The handle and `live` are set first, because the backend may
    // use the handle from within the notification.
    Result dial(const QString&, const QString& user, const QString&, const Notifier& notify,
                quint32* handle) override
    {
        ++dials;
        dialUser = user;
        // Returning before `live` is set leaves no connection and no handle, which is why the "not
        // started" row expects zero hang-ups.
        if (outcome == Outcome::NotStarted) return OrvoError::FileNotFound;
        live = true;
        *handle = 7;
        // The adapter has to exist before DialConnected is reported, since that notification is
        // what tells the backend the link is there to be found.
        if (outcome == Outcome::Connect) makeAdapter();
        if (outcome == Outcome::Connect || outcome == Outcome::NoMiniport) notify(DialConnected, 0);
        if (outcome == Outcome::Refused) notify(DialAuthenticate, refusal);
        return {};
    }
    // A live handle is reported as connected whatever the adapter's state, so setting the link
    // down in fiveBadChecksRollBack() leaves this answer unchanged.
    Result connectStatus(quint32 handle, int* state) override
    {
        if (!live || handle != 7) return OrvoError::InvalidHandle;
        *state = DialConnected;
        return {};
    }
    // Only a hang-up that ends a live connection is counted. A second one gets InvalidHandle and
    // leaves `hangUps` at 1, so tests can compare the counter exactly.
    Result hangUp(quint32 handle) override
    {
        if (!live || handle != 7) return OrvoError::InvalidHandle;
        ++hangUps;
        live = false;
        dropAdapter();
        return {};
    }
    QList<Connection> connections() override
    {
        if (!live) return {};
        return {Connection{7, QStringLiteral("ORVO IPsec")}};
    }
    void sweep() override {}

    // If the device can't be created or found, `index` stays 0 and the link stays down. The
    // adapter pointer is kept even when only the lookup failed, so dropAdapter() still closes it.
    void makeAdapter()
    {
        adapter = TunLibrary::createAdapter(kMiniport, "ORVO", nullptr);
        LinkInfo link;
        if (!adapter || NetlinkLinks::findByName(kMiniport, &link) != 0) return;
        index = link.index;
        // The device is called orvoike0, which does not match the entry's name. The description
        // carries "ORVO IPsec" instead, the text by which chooseMiniport() recognises an adapter.
        IpsecMiniport::setDescription(index, QStringLiteral("ORVO IPsec"));
        NetlinkLinks::setUp(index, true);
    }
    // Clearing the pointer lets hangUp() and then the destructor both call this, with the adapter
    // closed once.
    void dropAdapter()
    {
        if (adapter) TunLibrary::closeAdapter(adapter);
        adapter = nullptr;
        index = 0;
    }

    Outcome outcome = Outcome::Connect;
    // The default is the code that the "refused" row expects to see as 691 in the log.
    int refusal = OrvoError::RasAuthentication;
    int entries = 0, dials = 0, hangUps = 0;
    QString dialUser;
    StrongswanEntry entry;
    TunAdapter* adapter = nullptr;
    // Interface index of the live adapter, 0 when there is none. fiveBadChecksRollBack() uses it
    // to set the link down behind the backend's back.
    quint32 index = 0;
    bool live = false;
};

// A file that can't be opened gives an empty string, so a wrong data folder shows up as an empty
// certificate and not as an error here.
QString fixture(const char* name)
{
    QFile f(QStringLiteral(ORVO_TEST_DATA_DIR "/ipsec/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class TestIpsecBackend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void inetAddr_data();
    void inetAddr();
    void badServerAddressDialsNothing_data();
    void badServerAddressDialsNothing();
    void connectsAndTearsDown();
    void sitesModeTwoAddsNoCatchAlls();
    void killSwitchSettingReachesThePolicy_data();
    void killSwitchSettingReachesThePolicy();
    void fiveBadChecksRollBack();
    void dialFailures_data();
    void dialFailures();
    void miniportChoice_data();
    void miniportChoice();
    void logRing();
    void caLeftByACrashIsRemovedAtStart();

private:
    // The backend owns the dialler, and `dialer` is a plain pointer into it that is valid only as
    // long as `backend` lives.
    struct Run
    {
        FakeDialer* dialer = nullptr;
        std::unique_ptr<IpsecBackend> backend;
    };
    Run make(FakeDialer::Outcome outcome = FakeDialer::Outcome::Connect);
    OrvoProto::InterfaceConfig profile() const;
    // All tests share this one folder, so a certificate left behind by one would be seen by the
    // next. That is why the tests check that the CA folder ends up empty.
    QString folder() const { return root.filePath("ipsec"); }
    // A folder that does not exist yet also gives an empty list, so the checks hold for a backend
    // that never installed a certificate.
    QStringList caFiles() const { return QDir(folder() + "/ca").entryList(QDir::Files); }

    QTemporaryDir root;
    NetLab lab;
    // Output of ip and nft before any backend ran. The tests compare against it byte for byte, so
    // a single leftover route or table fails them.
    QByteArray baseRoutes, baseTables;
};

void TestIpsecBackend::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    // Must come before the lab and any route or nft change, so that those land in the private
    // namespace. A skip here skips every test of the class.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
    // Site names resolve from a hosts file of our own; no query leaves.
    const QString hosts = root.filePath("hosts"), resolv = root.filePath("resolv.conf");
    QFile h(hosts);
    QVERIFY(h.open(QIODevice::WriteOnly));
    // This address is what makes site.example.org a usable bypass site in
    // killSwitchSettingReachesThePolicy().
    h.write("203.0.113.80 site.example.org\n");
    h.close();
    QFile r(resolv);
    QVERIFY(r.open(QIODevice::WriteOnly));
    // The file is created and left empty, so it names no DNS server.
    r.close();
    QVERIFY2(OrvoTest::useHostsFile(hosts, resolv, &why), qPrintable(why));
    LinkInfo link;
    QCOMPARE(NetlinkLinks::findByName(NetLab::kLocalLink, &link), 0);
    // The physical adapter's own resolver, which the DNS policy may send names to.
    QCOMPARE(AdapterDnsTable::instance().setNameServers(link.luid, "192.0.2.53"), 0);
    // Taken after the lab is up, so the lab's own routes count as part of the baseline and are
    // expected to survive each teardown.
    baseRoutes = NetLab::output({"ip", "route"});
    baseTables = NetLab::output({"nft", "list", "tables"});
}

TestIpsecBackend::Run TestIpsecBackend::make(FakeDialer::Outcome outcome)
{
    Run r;
    auto dialer = std::make_unique<FakeDialer>(folder());
    // The raw pointer has to be taken before the move below, which leaves `dialer` empty.
    r.dialer = dialer.get();
    r.dialer->outcome = outcome;
    r.backend = std::make_unique<IpsecBackend>(std::move(dialer), folder());
    // Short timings keep the failure tests quick: five watch periods come to 250 ms, three
    // miniport rounds to about 60 ms, and a dial that never completes is given up after 300 ms.
    r.backend->timings.watchPeriodMs = 50;
    r.backend->timings.miniportRounds = 3;
    r.backend->timings.miniportDelayMs = 20;
    r.backend->timings.dialLimitMs = 300;
    r.backend->timings.hangUpPollMs = 1;
    return r;
}

// Each test starts from this complete profile and changes only what it is about. The user comes
// back in the connected signal, and the DNS server in the logged policy.
OrvoProto::InterfaceConfig TestIpsecBackend::profile() const
{
    OrvoProto::InterfaceConfig p;
    p.protocol = "ipsec";
    p.serverIpv4AddrIn = NetLab::kPeer4;
    p.ipsecUser = "alice";
    p.ipsecPass = "secret";
    p.ipsecCaCert = fixture("ca-one.pem");
    p.primaryDnsServer = "203.0.113.1";
    return p;
}

void TestIpsecBackend::inetAddr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("address");
    QTest::newRow("dotted") << "192.0.2.2" << true << 0xC0000202u;
    QTest::newRow("hex part") << "0xC0.0.2.2" << true << 0xC0000202u;
    QTest::newRow("octal part") << "0300.0.2.02" << true << 0xC0000202u;
    // With fewer than four parts the last one fills the remaining bytes. Here 514 covers 16 bits,
    // and 514 = 2 * 256 + 2 gives 2.2, so the result is again 192.0.2.2.
    QTest::newRow("three parts") << "192.0.514" << true << 0xC0000202u;
    QTest::newRow("two parts") << "192.514" << true << 0xC0000202u;
    // The whole address as one number: 0xC0000000 is 3221225472, and adding 514 gives 3221225986.
    QTest::newRow("one number") << "3221225986" << true << 0xC0000202u;
    // Zero is a valid result, so callers must go by the returned bool and not by the address.
    QTest::newRow("zero") << "0.0.0.0" << true << 0u;
    // inet_addr reports an error with the value 0xFFFFFFFF, which is also the broadcast address,
    // so this one can't be told from a failure and counts as invalid.
    QTest::newRow("broadcast") << "255.255.255.255" << false << 0u;
    QTest::newRow("broadcast in hex") << "0xffffffff" << false << 0u;
    QTest::newRow("part over 255") << "256.0.0.1" << false << 0u;
    // The last of three parts has 16 bits, so 65535 is the largest it can hold.
    QTest::newRow("last part too big") << "192.0.65536" << false << 0u;
    QTest::newRow("five parts") << "1.2.3.4.5" << false << 0u;
    QTest::newRow("empty part") << "192..2.2" << false << 0u;
    QTest::newRow("trailing dot") << "192.0.2.2." << false << 0u;
    // The leading zero makes the part octal, where 9 is not a digit.
    QTest::newRow("bad octal") << "09.0.0.1" << false << 0u;
    QTest::newRow("blank") << " 192.0.2.2" << false << 0u;
    QTest::newRow("host name") << "vpn.example.com" << false << 0u;
    QTest::newRow("v6") << "2001:db8::1" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
}

void TestIpsecBackend::inetAddr()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, address);
    quint32 got = 0;
    QCOMPARE(IpsecBackend::parseInetAddr(text, &got), valid);
    // For a refused text only the return value is checked; the 0 in those rows is a filler.
    if (valid) QCOMPARE(got, address);
}

void TestIpsecBackend::badServerAddressDialsNothing_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("line");
    QTest::newRow("host name") << "vpn.example.com"
                               << "activate failed: ipsec server address is not a v4 literal";
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "activate failed: ipsec server address is not a v4 literal";
    QTest::newRow("empty") << ""
                           << "activate failed: config has no ipsec server address";
}

void TestIpsecBackend::badServerAddressDialsNothing()
{
    QFETCH(QString, server);
    QFETCH(QString, line);
    Run r = make();
    // The spy has to be attached before activate(), because the failure is emitted during that
    // call.
    QSignalSpy failures(r.backend.get(), &VpnBackend::backendFailure);
    OrvoProto::InterfaceConfig p = profile();
    p.serverIpv4AddrIn = server;
    r.backend->activate(p);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 701);
    QVERIFY2(r.backend->logs().contains(line), qPrintable(r.backend->logs()));
    // The address is judged before anything is prepared: no entry is written, nothing is dialled
    // and no certificate is installed, so there is nothing to roll back.
    QCOMPARE(r.dialer->entries, 0);
    QCOMPARE(r.dialer->dials, 0);
    QVERIFY(caFiles().isEmpty());
    QCOMPARE(r.backend->status().value("state").toString(), QStringLiteral("disconnected"));
}

void TestIpsecBackend::connectsAndTearsDown()
{
    Run r = make();
    QSignalSpy up(r.backend.get(), &VpnBackend::connected);
    QSignalSpy failures(r.backend.get(), &VpnBackend::backendFailure);
    OrvoProto::InterfaceConfig p = profile();
    p.serverIpv4AddrIn = "0xC0.0.2.2"; // written into the entry as a dotted quad
    r.backend->activate(p);
    // No event loop runs between activate() and this check, so the connected signal must have been
    // emitted within the call.
    QVERIFY2(up.count() == 1, qPrintable(r.backend->logs()));
    QCOMPARE(up.first().first().toString(), QStringLiteral("alice"));
    // The entry gets the converted address, while status() below still reports the server as the
    // profile spelled it.
    QCOMPARE(r.dialer->entry.server, QString(NetLab::kPeer4));
    QCOMPARE(r.dialer->entry.caFiles.size(), 1);
    QVERIFY(QFile::exists(r.dialer->entry.caFiles.first()));
    QCOMPARE(
        r.backend->status(),
        QJsonObject(
            {{"connected", true}, {"state", "connected"}, {"backend", "ipsec"}, {"server", "0xC0.0.2.2"}}));
    const QByteArray routes = NetLab::output({"ip", "route"});
    // The two halves together cover all of IPv4. Being longer prefixes than a default route of /0,
    // they win over it without replacing it.
    QVERIFY2(routes.contains("0.0.0.0/1 dev orvoike0") && routes.contains("128.0.0.0/1 dev orvoike0"),
             routes.constData());
    QVERIFY(NetLab::output({"nft", "list", "ruleset"}).contains("orvoike0"));

    // Activating again while up changes nothing.
    r.backend->activate(p);
    // The refusal carries code 1, not the 701 of a failed activation, and the running session
    // stays up: the single hang-up counted below belongs to the deactivate.
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 1);
    QVERIFY(r.backend->logs().contains("activate ignored: already active"));

    QSignalSpy down(r.backend.get(), &VpnBackend::disconnected);
    r.backend->deactivate();
    QCOMPARE(down.count(), 1);
    QCOMPARE(r.dialer->hangUps, 1);
    // Exact equality shows that both the catch-all routes and whatever else the activation added
    // are gone.
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(caFiles().isEmpty());
    QCOMPARE(r.backend->status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
}

// In this mode only the listed sites use the tunnel. The two halves of the address space must
// therefore be missing, while the listed prefix has its own route on the adapter.
void TestIpsecBackend::sitesModeTwoAddsNoCatchAlls()
{
    Run r = make();
    OrvoProto::InterfaceConfig p = profile();
    p.splitTunnelSitesMode = 2;
    p.splitTunnelSites = {"203.0.113.0/24"};
    r.backend->activate(p);
    QVERIFY2(r.backend->status().value("connected").toBool(), qPrintable(r.backend->logs()));
    const QByteArray routes = NetLab::output({"ip", "route"});
    QVERIFY2(!routes.contains("0.0.0.0/1") && !routes.contains("128.0.0.0/1"), routes.constData());
    QVERIFY(routes.contains("203.0.113.0/24 dev orvoike0"));
    const QString log = r.backend->logs();
    QVERIFY(log.contains("site split mode 2: 1 prefixes, 1 v4 ips"));
    QVERIFY(log.contains("kill-switch RELAXED (site include mode)"));
    r.backend->deactivate();
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

void TestIpsecBackend::killSwitchSettingReachesThePolicy_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<QString>("policy");
    // Kill switch on: every name to the tunnel. Off: the bypassing site may
    // resolve through the physical adapter's own server.
    QTest::newRow("on") << true << "DNS policy applied: all names -> 203.0.113.1 (1 rule(s))";
    QTest::newRow("off")
        << false
        << "DNS policy applied: all names -> 203.0.113.1 (2 rule(s)); 1 site/local name(s) -> "
           "192.0.2.53";
}

void TestIpsecBackend::killSwitchSettingReachesThePolicy()
{
    QFETCH(bool, killSwitch);
    QFETCH(QString, policy);
    Run r = make();
    OrvoProto::InterfaceConfig p = profile();
    p.killSwitchEnabled = killSwitch;
    p.splitTunnelSitesMode = 1;
    p.splitTunnelSites = {"site.example.org"};
    r.backend->activate(p);
    const QString log = r.backend->logs();
    QVERIFY2(log.contains(policy), qPrintable(log));
    QCOMPARE(log.contains("kill-switch disabled by settings"), !killSwitch);
    // With the kill switch on, an nft table must have been added to the baseline; with it off, the
    // list must be unchanged. One comparison covers both rows.
    QCOMPARE(NetLab::output({"nft", "list", "tables"}) == baseTables, !killSwitch);
    r.backend->deactivate();
}

void TestIpsecBackend::fiveBadChecksRollBack()
{
    // One list for both signals, so their order can be checked, which two separate spies would not
    // show. It is declared before the backend and so outlives it, as the lambdas refer to it.
    QList<QString> events;
    Run r = make();
    connect(r.backend.get(), &VpnBackend::backendFailure, this,
            [&](int code) { events << QStringLiteral("failure %1").arg(code); });
    connect(r.backend.get(), &VpnBackend::disconnected, this,
            [&] { events << QStringLiteral("disconnected"); });
    r.backend->activate(profile());
    QVERIFY2(r.backend->status().value("connected").toBool(), qPrintable(r.backend->logs()));
    QElapsedTimer t;
    t.start();
    // Only the link goes down. The dialler goes on reporting a connected session, so the roll-back
    // has to come from the check of the adapter.
    QCOMPARE(NetlinkLinks::setUp(r.dialer->index, false), 0);
    // The wait runs the event loop, which the backend's periodic check needs in order to fire at
    // all.
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("disconnected"), 5000);
    QCOMPARE(events, QList<QString>({"failure 701", "disconnected"}));
    QVERIFY(t.elapsed() >= 5 * 50); // five checks, one period apart
    const QString log = r.backend->logs();
    QVERIFY(log.contains("IKEv2 session dropped — self-rollback"));
    QCOMPARE(r.dialer->hangUps, 1);
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(caFiles().isEmpty());
    QCOMPARE(r.backend->status().value("state").toString(), QStringLiteral("disconnected"));
    // A later deactivate still reports and finds nothing to undo.
    r.backend->deactivate();
    // The counter still stands at 1, so the session that was already rolled back is not hung up a
    // second time.
    QCOMPARE(r.dialer->hangUps, 1);
}

void TestIpsecBackend::dialFailures_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("line");
    // One hang-up is expected wherever dial() handed out a handle, even when the dial then failed;
    // otherwise the connection would stay open.
    QTest::addColumn<int>("hangUps");
    using O = FakeDialer::Outcome;
    QTest::newRow("refused")
        << int(O::Refused) << "activate failed: the IKEv2 dial failed (691): The remote connection was denied"
        << 1;
    // Nothing is ever notified, so the backend's own limit ends the dial, after the 300 ms set in
    // make().
    QTest::newRow("never completes")
        << int(O::NeverComplete)
        << "activate failed: the IKEv2 dial failed (1460): This operation returned "
           "because the timeout period expired."
        << 1;
    // The logged text keeps its 10s although make() sets three rounds of 20 ms.
    QTest::newRow("no miniport") << int(O::NoMiniport)
                                 << "activate failed: the IKEv2 WAN miniport did not come up in 10s" << 1;
    QTest::newRow("not started")
        << int(O::NotStarted)
        << "activate failed: RasDial did not start (2): The system cannot find the file "
           "specified."
        << 0;
}

void TestIpsecBackend::dialFailures()
{
    QFETCH(int, outcome);
    QFETCH(QString, line);
    QFETCH(int, hangUps);
    Run r = make(FakeDialer::Outcome(outcome));
    QSignalSpy failures(r.backend.get(), &VpnBackend::backendFailure);
    r.backend->activate(profile());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 701);
    QVERIFY2(r.backend->logs().contains(line), qPrintable(r.backend->logs()));
    QCOMPARE(r.dialer->hangUps, hangUps);
    // Checks the dialler's side as well: after a failure no connection is left alive, whether it
    // was hung up or never started.
    QVERIFY(r.dialer->connections().isEmpty());
    QVERIFY(caFiles().isEmpty());
    QCOMPARE(r.backend->status().value("state").toString(), QStringLiteral("disconnected"));
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
}

void TestIpsecBackend::miniportChoice_data()
{
    QTest::addColumn<QList<AdapterEntry>>("adapters");
    QTest::addColumn<quint64>("luid");
    // Entries are up unless the last argument says otherwise. The luid doubles as the entry's
    // label, so the expected value names the adapter that must win.
    auto a = [](quint64 luid, const char* name, const char* description, quint32 type, bool up = true) {
        AdapterEntry e;
        e.luid = luid;
        e.friendlyName = name;
        e.description = description;
        e.type = type;
        e.operStatus = up ? OperUp : OperDown;
        return e;
    };
    const quint32 ppp = IpsecBackend::kIfTypePpp, tun = IfTypeTunnel;
    // The description matches without regard to case, and the adapter need not be of the PPP type.
    QTest::newRow("described") << QList<AdapterEntry>{a(1, "eth0", "", 6), a(2, "ipsec0", "orvo ipsec", tun)}
                               << quint64(2);
    QTest::newRow("named") << QList<AdapterEntry>{a(3, "ORVO IPsec", "", ppp)} << quint64(3);
    // A match on the entry's name beats a generic IKEv2 miniport, even one that stands earlier in
    // the list.
    QTest::newRow("name before IKEv2")
        << QList<AdapterEntry>{a(4, "x", "WAN Miniport (IKEv2)", ppp), a(5, "y", "ORVO IPsec", tun)}
        << quint64(5);
    QTest::newRow("last IKEv2") << QList<AdapterEntry>{a(6, "x", "WAN Miniport (IKEv2)", ppp),
                                                       a(7, "y", "WAN Miniport (IKEv2)", ppp)}
                                << quint64(7);
    // A tunnel with lower-case "ikev2" matches neither the description nor the PPP fallback, so
    // the result is 0, meaning no adapter was chosen.
    QTest::newRow("ikev2 is case-sensitive") << QList<AdapterEntry>{a(8, "x", "ikev2", tun)} << quint64(0);
    QTest::newRow("one PPP") << QList<AdapterEntry>{a(9, "ppp0", "", ppp)} << quint64(9);
    // A lone PPP adapter is accepted as a last resort, but two of them are ambiguous and neither
    // is taken.
    QTest::newRow("two PPP") << QList<AdapterEntry>{a(10, "ppp0", "", ppp), a(11, "ppp1", "", ppp)}
                             << quint64(0);
    // The description matches, yet an adapter that is down is not a candidate.
    QTest::newRow("down") << QList<AdapterEntry>{a(12, "ipsec0", "ORVO IPsec", tun, false)} << quint64(0);
}

void TestIpsecBackend::miniportChoice()
{
    QFETCH(QList<AdapterEntry>, adapters);
    QFETCH(quint64, luid);
    QCOMPARE(IpsecBackend::chooseMiniport(adapters, "ORVO IPsec"), luid);
}

void TestIpsecBackend::logRing()
{
    Run r = make();
    // Clears whatever the backend logged while it was being built, so that the count below starts
    // from zero.
    r.backend->cleanLogs();
    for (int i = 1; i <= 501; ++i)
        r.backend->appendLog(QStringLiteral("line %1").arg(i));
    const QStringList lines = r.backend->logs().split('\n');
    QCOMPARE(lines.size(), 500);
    QVERIFY(lines.first().endsWith(" line 2"));
    QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} line 501$)")
                .match(lines.last())
                .hasMatch());
    r.backend->cleanLogs();
    QCOMPARE(r.backend->logs(), QString());
}

void TestIpsecBackend::caLeftByACrashIsRemovedAtStart()
{
    QStringList files;
    // The temporary store is gone after this statement without a call to removeAdded(), which
    // leaves its certificates and its record on disk as a crash would.
    QVERIFY(IpsecCaStore(folder()).install(fixture("ca-bundle.pem"), &files).ok());
    QCOMPARE(caFiles().size(), 2);
    // Building the backend is enough to trigger the clean-up; no activation is needed.
    Run r = make();
    QVERIFY2(r.backend->logs().contains("removed 2 IKEv2 CA certificate(s) left by an earlier run"),
             qPrintable(r.backend->logs()));
    QVERIFY(caFiles().isEmpty());
}

// Supplies an event loop without a GUI, which the backend's watch timer depends on.
QTEST_GUILESS_MAIN(TestIpsecBackend)
#include "test-ipsec-backend.moc"
