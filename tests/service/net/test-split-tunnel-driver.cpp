// Privileged: the bypass plane reads the addresses of a private network
// namespace with the two-host lab; those cases skip without root. The
// driver is the model device; the service control manager a fake.
#include "platform/models/service-manager.h"
#include "platform/netlink-links.h"
#include "platform/split-driver-device.h"
#include "service/net/split-tunnel-driver.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using OrvoPlatform::SplitDriverDevice;
namespace Ioctl = OrvoPlatform::SplitIoctl;

namespace {

// Registers in memory; a started driver loads the model device.
class FakeServices : public SplitTunnelDriver::ServiceManager
{
public:
    // The comma expression notes the call first and then yields 0 for success; query() and
    // change() below use the same form.
    int open() override { return calls << "open", 0; }
    int create(const QString& name, const Config& config) override
    {
        calls << "create " + name;
        // An existing registration is left as it is and reported with 1073, so the client has to
        // go through query() and change() to correct it. The "stale" case relies on this.
        if (registered) return 1073;
        registered = true;
        current = config;
        return 0;
    }
    int query(const QString&, Config* config) override { return calls << "query", *config = current, 0; }
    int change(const QString&, const Config& config) override
    {
        return calls << "change", current = config, 0;
    }
    int start(const QString&) override
    {
        calls << "start";
        // With a start error set, the device stays unloaded. driverFailures() uses that to get a
        // service that counts as running but has no device behind it.
        if (startError == 0) SplitDriverDevice::setLoaded(true);
        return startError;
    }
    void close() override { calls << "close"; }

    // Call names in order. Cases check that it is empty, or unchanged, to prove that the client
    // did not touch the service manager.
    QStringList calls;
    bool registered = false;
    Config current;
    int startError = 0;
};

// For comparing what follows the clears; a list of three calls or fewer gives an empty one.
QList<quint32> codesAfterClears(const QList<quint32>& calls)
{
    return calls.mid(3); // every activation starts with the three clears
}

} // namespace

// Each case lets the client send control codes to the model device and then reads back through
// SplitDriverDevice::state() what the device holds. The device is one for the whole process, not
// one per client, so init() unloads it and removes an injected failure before each case. The fake
// services are shared with the client from driver(), so a case can prepare a registration or an
// error beforehand and inspect the calls afterwards. Interface index 0 stands for no physical
// link: the rules are installed and just the bypass part is left out.
class TestSplitTunnelDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void includeModeRecords();
    void excludeModeSelectsListedProcesses();
    void leftoverRulesNeverReachTheNextTunnel();
    void emptyListInstallsNothing();
    void pathLengthAndNormalisation_data();
    void pathLengthAndNormalisation();
    void bypassSkipped_data();
    void bypassSkipped();
    void driverFailures();
    void ensureInstalledCases_data();
    void ensureInstalledCases();
    void registeredWithTheSupervisor();
    void cleanupTestCase();

private:
    SplitTunnelDriver driver(QStringList* lines);
    QTemporaryDir protectedDir{QStringLiteral(ORVO_BIN_DIR "/split-test-XXXXXX")};
    QTemporaryDir folders;
    // Tells cleanupTestCase() whether there is a supervisor to shut down.
    bool supervisorStarted = false;
    std::shared_ptr<FakeServices> services;
    OrvoTest::NetLab lab;
    QString labWhy;
    // Stays 0 if the namespace or the lab could not be set up; the cases that need the lab then
    // skip with labWhy as the reason.
    quint32 labIndex = 0;
};

void TestSplitTunnelDriver::initTestCase()
{
    OrvoTest::isolateFolders(folders);
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    QFile sys(protectedDir.filePath("orvo-split.sys"));
    QVERIFY(sys.open(QIODevice::WriteOnly));
    sys.write("model driver image\n");
    sys.close();
    // Mode 0755, so that only the owner can change the folder; otherwise ensureInstalled() would
    // refuse the driver file in every case that uses it.
    QFile::setPermissions(protectedDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther);
    // The lab is started only once the private namespace is entered, so its links never appear in
    // the machine's own network. A failure is not an error here, as many cases work without the
    // lab.
    if (OrvoTest::enterPrivateNetworkNamespace(&labWhy) && lab.start(&labWhy, false)) {
        OrvoPlatform::LinkInfo info;
        if (OrvoPlatform::NetlinkLinks::findByName(OrvoTest::NetLab::kLocalLink, &info) == 0)
            labIndex = info.index;
    }
}

void TestSplitTunnelDriver::init()
{
    SplitDriverDevice::setLoaded(false);
    // Removes the failure that driverFailures() sets, which would otherwise carry over into later
    // cases.
    SplitDriverDevice::setFailure(0, 0);
    services = std::make_shared<FakeServices>();
}

SplitTunnelDriver TestSplitTunnelDriver::driver(QStringList* lines)
{
    SplitTunnelDriver d;
    d.driverFolder = protectedDir.path();
    // Shared, not copied: the case sees the calls that this client makes, and several clients in
    // one case talk to the same registration.
    d.services = services;
    d.log = [lines](const QString& l) { *lines << l; };
    return d;
}

void TestSplitTunnelDriver::includeModeRecords()
{
    if (!labIndex) QSKIP(qPrintable(labWhy));
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    QString error;
    QVERIFY2(d.applyRules(2, {"C:\\Apps\\a.exe"}, labIndex, &error), qPrintable(error));
    const auto state = SplitDriverDevice::state();
    // Default action and rules are opposites. Include mode has default 1 and permits the listed
    // programs with 0; exclude mode has default 0 and blocks the listed ones with 1.
    QCOMPARE(state.defaultAction, 1);
    const QList<SplitDriverDevice::AppRule> rules{
        {"\\Device\\HarddiskVolume1\\Windows\\System32\\svchost.exe", 0},
        {"\\Device\\HarddiskVolume1\\Apps\\a.exe", 0}};
    QCOMPARE(state.appRules, rules);
    // Name rules hold just the file names, in the order of the path rules. Include mode adds the
    // product's own programs; with the 7 in the log line below, that makes five besides these two.
    QStringList names{"svchost.exe", "a.exe"};
    names += SplitTunnelDriver::ownPrograms();
    QCOMPARE(state.nameRules, names);
    QCOMPARE(state.bypass.mode, 2u);
    // The lab's IPv4 address as a number with the first part highest: C0 00 02 01 is 192.0.2.1.
    QCOMPARE(state.bypass.ipv4, 0xC0000201u);
    QCOMPARE(state.bypass.luid, OrvoPlatform::NetlinkLinks::luidFromIndex(labIndex));
    // The IPv6 address is kept as bytes in network order, so one under 2001:db8 starts with 20,
    // 01, 0d.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.bypass.ipv6), 3), QByteArray("\x20\x01\x0d", 3));
    // Include mode keeps our own process in the tunnel and sends at most 512 ids.
    QVERIFY(!state.pids.contains(quint32(QCoreApplication::applicationPid())));
    QVERIFY(state.pids.size() <= 512);
    // The default action goes out before the rules. The two rules are svchost.exe and a.exe; the
    // calls for the bypass part come later and are cut off here.
    QCOMPARE(codesAfterClears(state.calls).mid(0, 3),
             (QList<quint32>{Ioctl::SetDefaultAction, Ioctl::AddAppRule, Ioctl::AddAppRule}));
    QCOMPARE(lines.mid(0, 4),
             (QStringList{"split-tunnel driver registered and started",
                          "split rule (permit): \\Device\\HarddiskVolume1\\Windows\\System32\\svchost.exe",
                          "split rule (permit): \\Device\\HarddiskVolume1\\Apps\\a.exe",
                          "split tunnel active: mode include, 2/2 rules"}));
    // The luid differs from run to run, so the line is checked by its beginning and its end.
    QVERIFY2(lines.last().startsWith("bypass plane: mode include, physical c0000201 (luid "),
             qPrintable(lines.last()));
    QVERIFY(lines.last().endsWith(", 7/7 name rules (dynamic 22)"));
}

void TestSplitTunnelDriver::excludeModeSelectsListedProcesses()
{
    if (!labIndex) QSKIP(qPrintable(labWhy));
    // The process id in the name makes the path unique, so no other process on the machine can
    // match and the list of ids must hold exactly this one.
    const QString probe =
        protectedDir.filePath(QStringLiteral("orvo-probe-%1").arg(QCoreApplication::applicationPid()));
    QVERIFY(QFile::copy("/bin/sleep", probe));
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner);
    QProcess running;
    // Runs long enough to be alive while applyRules() looks for processes of the listed program.
    running.start(probe, {"30"});
    QVERIFY(running.waitForStarted());
    const quint32 pid = quint32(running.processId());
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    // The second program isn't running. It still gets its path and name rules but contributes no
    // process id, hence 1/1 pids next to 2/2 name rules.
    QVERIFY(d.applyRules(1, {probe, "/usr/bin/not-running-here"}, labIndex));
    // The device already holds the ids collected by applyRules(), so the process can end before
    // the checks.
    running.kill();
    running.waitForFinished();
    const auto state = SplitDriverDevice::state();
    QCOMPARE(state.defaultAction, 0);
    QCOMPARE(state.appRules.first(), (SplitDriverDevice::AppRule{probe, 1}));
    QCOMPARE(state.pids, QList<quint32>{pid});
    QCOMPARE(state.bypass.mode, 1u);
    // No own programs here, unlike in include mode: just the two listed names.
    QCOMPARE(state.nameRules, (QStringList{QFileInfo(probe).fileName(), "not-running-here"}));
    QCOMPARE(lines.at(1), "split rule (block): " + probe);
    QVERIFY2(lines.last().endsWith(", 1/1 pids, 2/2 name rules (dynamic 22)"), qPrintable(lines.last()));
}

void TestSplitTunnelDriver::leftoverRulesNeverReachTheNextTunnel()
{
    QStringList lines;
    SplitTunnelDriver crashed = driver(&lines);
    QVERIFY(crashed.applyRules(1, {"/opt/old/app"}, 0));
    // The first tunnel died without clear(); the next one starts afresh.
    SplitTunnelDriver next = driver(&lines);
    QVERIFY(next.applyRules(1, {"/opt/new/app"}, 0));
    // Exactly one rule, the new one: the clears at the start of an activation removed what the
    // first client had left in the shared device.
    QCOMPARE(SplitDriverDevice::state().appRules, (QList<SplitDriverDevice::AppRule>{{"/opt/new/app", 1}}));
    // Mode 0 also cleans up: a client that installed nothing itself still removes the rules that
    // another one left.
    QVERIFY(SplitTunnelDriver().applyRules(0, {}, 0));
    QVERIFY(SplitDriverDevice::state().appRules.isEmpty());
    next.clear();
    QCOMPARE(lines.last(), QStringLiteral("split tunnel cleared"));
}

void TestSplitTunnelDriver::emptyListInstallsNothing()
{
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    // An empty list and mode 0 both count as success. The service manager must not be called, so a
    // user without split rules never gets the driver registered.
    QVERIFY(d.applyRules(1, {}, 0));
    QVERIFY(d.applyRules(0, {"/opt/app"}, 0));
    QVERIFY(services->calls.isEmpty());
    QVERIFY(lines.isEmpty());
}

void TestSplitTunnelDriver::pathLengthAndNormalisation_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("sent"); // empty: skipped
    // A slash and 258 letters make 259 units, the longest path that is sent; one letter more is
    // skipped.
    const QString longest = "/" + QString(258, 'a');
    QTest::newRow("259 units sent") << longest << longest;
    QTest::newRow("260 units skipped") << longest + "b"
                                       << "";
    // Paths that can't be mapped to a device are still sent, with their backslashes turned into
    // slashes. D: in the next row is treated alike, as only drive C has a device here.
    QTest::newRow("network share") << "\\\\server\\share\\app.exe"
                                   << "//server/share/app.exe";
    QTest::newRow("drive without device") << "D:\\Tools\\x.exe"
                                          << "D:/Tools/x.exe";
    // The small drive letter and the forward slashes are both accepted: the result has the device
    // prefix and backslashes throughout.
    QTest::newRow("drive C") << "c:/Apps/b.exe"
                             << "\\Device\\HarddiskVolume1\\Apps\\b.exe";
}

void TestSplitTunnelDriver::pathLengthAndNormalisation()
{
    QFETCH(QString, entry);
    QFETCH(QString, sent);
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    QString error;
    const bool ok = d.applyRules(1, {entry}, 0, &error);
    // The list has a single entry, so skipping it leaves no rule at all, and that counts as a
    // failure and not as an empty success.
    QCOMPARE(ok, !sent.isEmpty());
    if (sent.isEmpty()) {
        QCOMPARE(error, QStringLiteral("no split rules applied"));
        QVERIFY(lines.contains("skip (path too long): " + normalizeAppPath(entry)));
        // A clear is the last thing the device sees, so a failed activation does not leave the
        // default action set with no rules.
        QCOMPARE(SplitDriverDevice::state().calls.last(), Ioctl::ClearRules);
    } else {
        QCOMPARE(SplitDriverDevice::state().appRules.first().path, sent);
    }
}

void TestSplitTunnelDriver::bypassSkipped_data()
{
    QTest::addColumn<bool>("tunWithoutAddress");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no physical interface") << false << "bypass: no physical interface captured — skipped";
    QTest::newRow("no IPv4 address") << true << "bypass: physical interface has no IPv4 address";
}

void TestSplitTunnelDriver::bypassSkipped()
{
    QFETCH(bool, tunWithoutAddress);
    QFETCH(QString, reason);
    quint32 index = 0;
    if (tunWithoutAddress) {
        // The link is created with ip below, which must happen only inside the private namespace;
        // a lab index other than 0 proves that it was entered.
        if (!labIndex) QSKIP(qPrintable(labWhy));
        // A tun link that is given no address, so the index is valid but the client finds no IPv4
        // address to bind the bypass to.
        OrvoTest::NetLab::run({"ip", "tuntap", "add", "dev", "bare0", "mode", "tun"});
        OrvoPlatform::LinkInfo info;
        QCOMPARE(OrvoPlatform::NetlinkLinks::findByName("bare0", &info), 0);
        index = info.index;
    }
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    // A missing bypass is no failure: applyRules() succeeds, the path rule stays installed and the
    // last two log lines give the reason and the consequence.
    QVERIFY(d.applyRules(1, {"/opt/app"}, index));
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{reason,
                          "warning: bypass plane inactive — excluded apps stay block-based (7b semantics)"}));
    QCOMPARE(SplitDriverDevice::state().appRules.size(), 1);
    QVERIFY(!SplitDriverDevice::state().bypassSet);
}

void TestSplitTunnelDriver::driverFailures()
{
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    services->startError = 1056; // "already running", yet nothing loaded the device
    QString error;
    // The client takes 1056 as a successful start and goes on to the device, where opening fails
    // with error 2. The error returned names the step that needed the device.
    QVERIFY(!d.applyRules(1, {"/opt/app"}, 0, &error));
    QCOMPARE(error, QStringLiteral("SET_DEFAULT_ACTION failed (error 2)"));
    QVERIFY(lines.contains("cannot open device (error 2)"));

    // Loaded by hand, because the fake start still answers 1056 and would not do it. Now just
    // adding a rule fails.
    SplitDriverDevice::setLoaded(true);
    SplitDriverDevice::setFailure(Ioctl::AddAppRule, 87);
    lines.clear();
    // A "%2" in a path stays as it is in the line.
    QVERIFY(!d.applyRules(1, {"/opt/a", "/opt/b", "/opt/50%2off"}, 0, &error));
    QCOMPARE(error, QStringLiteral("no split rules applied"));
    // One line for each path: a failed rule doesn't stop the attempt with the next. No
    // registration line appears, as the client had finished that step in the first call.
    QCOMPARE(lines, (QStringList{"rule FAILED for /opt/a (error 87)", "rule FAILED for /opt/b (error 87)",
                                 "rule FAILED for /opt/50%2off (error 87)"}));
}

void TestSplitTunnelDriver::ensureInstalledCases_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text"); // error, or the last log line
    QTest::newRow("fresh") << "" << true << "split-tunnel driver registered and started";
    QTest::newRow("stale registration") << "stale" << true << "split-tunnel driver started";
    QTest::newRow("no driver file") << "missing" << false << "orvo-split.sys not found next to the service";
    // In this row and the next, the text is just a placeholder: the real message contains a
    // temporary path, so the test builds it itself.
    QTest::newRow("folder others can write") << "writable" << false << "writable";
    QTest::newRow("link into such a folder") << "link" << false << "writable";
    QTest::newRow("start fails") << "start577" << false
                                 << "StartService(ORVO-Split) failed (error 577) — test signing enabled?";
}

void TestSplitTunnelDriver::ensureInstalledCases()
{
    QFETCH(QString, setup);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QStringList lines;
    SplitTunnelDriver d = driver(&lines);
    QTemporaryDir other;
    // A registration with another image path, as if the program had been installed elsewhere
    // before; create() will then report it as existing.
    if (setup == "stale") {
        services->registered = true;
        services->current.imagePath = "/somewhere/else/orvo-split.sys";
    } else if (setup == "missing") {
        QDir(protectedDir.path()).mkpath("empty");
        d.driverFolder = protectedDir.filePath("empty");
    } else if (setup == "writable" || setup == "link") {
        // The driver file is copied as well, so that the folder's permissions are the reason for
        // the refusal and not a missing file.
        QFile::copy(protectedDir.filePath("orvo-split.sys"), other.filePath("orvo-split.sys"));
        // Each hex digit of QFile::Permissions is one class of users, and 7 is read, write and
        // execute, so 0x7777 opens the folder to everybody.
        QFile::setPermissions(other.path(), QFile::Permissions(0x7777));
        d.driverFolder = other.path();
        // The folder given to the client is protected this time, but the file in it is a link into
        // the open one. The client has to judge the folder where the link leads, and the expected
        // message names that folder.
        if (setup == "link") {
            QDir(protectedDir.path()).mkpath("linked");
            d.driverFolder = protectedDir.filePath("linked");
            QFile::link(other.filePath("orvo-split.sys"), protectedDir.filePath("linked/orvo-split.sys"));
        }
    } else if (setup == "start577") {
        services->startError = 577;
    }
    QString error;
    QCOMPARE(d.ensureInstalled(&error), ok);
    QCOMPARE(d.installed, ok);
    if (!ok && (setup == "writable" || setup == "link")) {
        QCOMPARE(error, "orvo-split.sys not registered: " + other.path() + " can be changed by other users");
        // The refusal comes before any contact with the service manager, so a driver that others
        // could replace is never registered.
        QVERIFY(services->calls.isEmpty());
        return;
    }
    // On success the column holds the last log line, on failure the error text.
    QCOMPARE(ok ? lines.last() : error, text);
    if (setup == "stale") {
        QCOMPARE(services->current.imagePath, protectedDir.filePath("orvo-split.sys"));
        QCOMPARE(lines.first(),
                 "split-tunnel driver registration updated to " + protectedDir.filePath("orvo-split.sys"));
    }
    if (!ok) return;
    // Type 1 and start type 3 are the service manager's values for a kernel driver started on
    // demand; registeredWithTheSupervisor() checks the same two by name.
    QCOMPARE(services->current.type, 1u);
    QCOMPARE(services->current.startType, 3u);
    QCOMPARE(services->current.displayName, QStringLiteral("ORVO Split Tunnel"));
    // Once installed, the same client does nothing on a further call: the list of calls must not
    // grow.
    const QStringList calls = services->calls;
    QVERIFY(d.ensureInstalled());
    QCOMPARE(services->calls, calls);
}

void TestSplitTunnelDriver::registeredWithTheSupervisor()
{
    if (::geteuid() != 0) QSKIP("needs root to start the service supervisor");
    const QString image = protectedDir.filePath("orvo-split.sys");
    OrvoPlatform::ServiceManager scm;
    QCOMPARE(scm.open(OrvoPlatform::ServiceManager::AllAccess), 0);
    // Set only after the open succeeded, so that cleanupTestCase() doesn't go looking for a
    // supervisor that was never there.
    supervisorStarted = true;
    // A registration left by an install elsewhere.
    OrvoPlatform::ServiceConfig old;
    old.name = "ORVO-Split";
    old.displayName = "ORVO Split Tunnel";
    old.type = OrvoPlatform::ServiceType::KernelDriver;
    old.commandLine = "/opt/old-orvo/orvo-split.sys";
    QCOMPARE(scm.createService(old), 0);

    QStringList lines;
    // Not taken from driver(), which would put in the fake services; this client has to use its
    // own way to the real manager.
    SplitTunnelDriver d;
    d.driverFolder = protectedDir.path();
    d.log = [&lines](const QString& l) { lines << l; };
    QString error;
    QVERIFY2(d.ensureInstalled(&error), qPrintable(error));
    // The same two steps as in the "stale" case with the fake: correct the path first, then start.
    QCOMPARE(lines, (QStringList{"split-tunnel driver registration updated to " + image,
                                 "split-tunnel driver started"}));
    OrvoPlatform::ServiceConfig now;
    QCOMPARE(scm.queryConfig("ORVO-Split", &now), 0);
    QCOMPARE(now.commandLine, image);
    QCOMPARE(now.type, OrvoPlatform::ServiceType::KernelDriver);
    // The old registration had set no start type, so this value comes from the client's update.
    QCOMPARE(now.startType, OrvoPlatform::StartType::Demand);
    OrvoPlatform::ServiceStatus status;
    QCOMPARE(scm.queryStatus("ORVO-Split", &status), 0);
    QCOMPARE(status.state, OrvoPlatform::ServiceState::Running);
    QVERIFY(d.applyRules(1, {"/opt/app"}, 0));
    QCOMPARE(SplitDriverDevice::state().appRules.size(), 1);

    // Another process's start finds it running.
    SplitTunnelDriver again;
    again.driverFolder = protectedDir.path();
    // A new object has not installed anything yet, so it goes through the whole procedure and must
    // accept a service that already exists and runs.
    QVERIFY(again.ensureInstalled(&error));
}

void TestSplitTunnelDriver::cleanupTestCase()
{
    if (!supervisorStarted) return;
    OrvoPlatform::ServiceManager scm;
    // Runs after all cases, so the supervisor does not outlive the test program; if it can't be
    // opened any more, there is nothing to shut down.
    if (scm.open(OrvoPlatform::ServiceManager::AllAccess) == 0) scm.shutdownSupervisor();
}

QTEST_GUILESS_MAIN(TestSplitTunnelDriver)
#include "test-split-tunnel-driver.moc"
