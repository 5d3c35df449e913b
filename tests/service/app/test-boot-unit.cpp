// orvo-service --install and --uninstall with the boot unit of the service
// supervisor: systemd as PID 1 is a system root with /run/systemd/system,
// and systemctl a stand-in on PATH that records its arguments. Privileged:
// only root installs services; private folders and its own supervisor.
#include "platform/boot-unit.h"
#include "platform/models/service-manager.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

using namespace OrvoPlatform;

namespace {

// Outcome of one orvo-service call. The two streams stay apart because the tests compare the
// output exactly and look for warnings in the errors.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A file that cannot be opened reads as empty, which lets calls() return an empty list when
// systemctl never ran and no log exists.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBootUnit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void installEnablesUninstallRemoves();
    void keptWhileOtherServicesAreRegistered();
    void nothingWithoutSystemd();
    void failingSystemctlIsAWarning();
    void quotedProgram();

private:
    Run run(const QStringList& args);
    QStringList calls() const;

    QTemporaryDir dir;
    QString system, bin, log;
    ServiceManager scm;
};

void TestBootUnit::initTestCase()
{
    if (::geteuid() != 0) QSKIP("only root installs services");
    OrvoTest::isolateFolders(dir);
    // Qt keeps owner, user, group and other in one hex digit each, so this is mode 0755 in place
    // of the 0700 a QTemporaryDir starts with.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    // init() and nothingWithoutSystemd() delete this tree, so the variable must name a throwaway
    // root.
    system = qEnvironmentVariable("ORVO_SYSTEM_ROOT");
    bin = dir.filePath("bin");
    log = dir.filePath("systemctl.log");
    QVERIFY(QDir().mkpath(bin));
    QFile standIn(bin + "/systemctl");
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    // Logs the arguments as one line, then fails if one of them equals SYSTEMCTL_FAIL. The spaces
    // around the pattern make it match whole words: "enable" hits "--root=/r enable
    // orvo-scm.service" but not "disable". With the variable unset the pattern is two spaces,
    // which these calls do not contain, so the script succeeds.
    standIn.write(
        "#!/bin/sh\n"
        "echo \"$*\" >> \"$SYSTEMCTL_LOG\"\n"
        "case \" $* \" in *\" $SYSTEMCTL_FAIL \"*) echo \"Failed to $SYSTEMCTL_FAIL\" >&2; exit 1;; esac\n");
    // Closed before anyone runs it: the text must be on disk, and Linux refuses to execute a file
    // that is open for writing.
    standIn.close();
    QFile::setPermissions(standIn.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
    qputenv("SYSTEMCTL_LOG", QFile::encodeName(log));
    QCOMPARE(scm.open(ServiceManager::AllAccess), 0);
}

void TestBootUnit::cleanupTestCase()
{
    // Cleanup also runs after the skip in initTestCase(), when scm was never opened, hence the
    // second check for root.
    if (::geteuid() == 0) scm.shutdownSupervisor();
}

// Resets only the boot side: the log, the failure switch and a root that looks like running
// systemd. Registered services survive from test to test, so a test that installs must also
// uninstall.
void TestBootUnit::init()
{
    QFile::remove(log);
    qunsetenv("SYSTEMCTL_FAIL");
    QDir(system).removeRecursively();
    QVERIFY(QDir().mkpath(system + "/run/systemd/system"));
}

Run TestBootUnit::run(const QStringList& args)
{
    QProcess p;
    p.start(OrvoTest::programPath("orvo-service"), args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// One entry per systemctl call, in order, since the start of the current test.
QStringList TestBootUnit::calls() const
{
    return QString::fromUtf8(contentOf(log)).split('\n', Qt::SkipEmptyParts);
}

void TestBootUnit::installEnablesUninstallRemoves()
{
    const QString unit = system + "/etc/systemd/system/orvo-scm.service";
    // The test and the program work the path out separately, so both must see the same
    // environment.
    QCOMPARE(BootUnit::unitPath(), unit);
    Run r = run({"--install"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, "[orvo-service] installed: ORVO-service (auto start, restart on failure)\n"
                    "[orvo-service] starts at boot: " +
                        unit.toUtf8() + "\n");
    const QByteArray text = contentOf(unit);
    QVERIFY(text.contains("\nExecStart=\"" + OrvoTest::programPath("orvo-scm").toUtf8() + "\"\n"));
    QVERIFY(text.contains("\nRestart=on-failure\n"));
    QVERIFY(text.contains("\n[Install]\nWantedBy=multi-user.target\n"));
    QCOMPARE(text, BootUnit::unitText(OrvoTest::programPath("orvo-scm")));
    // The mask keeps just the write bits of group and others; the result is empty only if neither
    // is set.
    QCOMPARE(QFileInfo(unit).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    const QString root = "--root=" + system;
    // The exact list also shows that enabling is the single systemctl call of an install.
    QCOMPARE(calls(), QStringList{root + " enable orvo-scm.service"});

    r = run({"--install"}); // already installed: enabled again, the same unit
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.endsWith("[orvo-service] starts at boot: " + unit.toUtf8() + "\n"));
    QCOMPARE(contentOf(unit), text);
    // The log keeps growing within a test: one line per install so far, and the uninstall below
    // adds the third.
    QCOMPARE(calls().size(), 2);

    r = run({"--uninstall"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("[orvo-service] uninstalled\n[orvo-service] no longer starts at boot\n"));
    QVERIFY(!QFile::exists(unit));
    QCOMPARE(calls().last(), root + " disable orvo-scm.service");
}

void TestBootUnit::keptWhileOtherServicesAreRegistered()
{
    QCOMPARE(run({"--install"}).code, 0);
    ServiceConfig other;
    other.name = "ORVO-other";
    other.displayName = "another service";
    other.commandLine = "/bin/true";
    QCOMPARE(scm.createService(other), 0);
    // Stays registered through both uninstalls, to show that a driver's record does not hold the
    // unit once ORVO-other is gone.
    ServiceConfig driver;
    driver.name = "ORVO-Split-test";
    driver.type = ServiceType::KernelDriver;
    driver.commandLine = "/nonexistent/orvo-split.sys";
    QCOMPARE(scm.createService(driver), 0);

    Run r = run({"--uninstall"});
    QCOMPARE(r.code, 0);
    QCOMPARE(
        r.out,
        QByteArray("[orvo-service] uninstalled\n[orvo-service] orvo-scm.service kept: other services are "
                   "registered\n"));
    QVERIFY(QFile::exists(BootUnit::unitPath()));
    // A driver's record alone starts nothing at boot.
    QCOMPARE(scm.openService("ORVO-other", ServiceRight::Delete), 0);
    QCOMPARE(scm.deleteService("ORVO-other"), 0);
    QCOMPARE(run({"--install"}).code, 0);
    r = run({"--uninstall"});
    // On failure the message adds the file names in the services folder, which show the records
    // still there.
    QVERIFY2(r.out.endsWith("[orvo-service] no longer starts at boot\n"),
             r.out +
                 QDir(qEnvironmentVariable("ORVO_PROGRAMDATA") + "/services").entryList().join(' ').toUtf8());
    QVERIFY(!QFile::exists(BootUnit::unitPath()));
    QCOMPARE(scm.openService("ORVO-Split-test", ServiceRight::Delete), 0);
    QCOMPARE(scm.deleteService("ORVO-Split-test"), 0);
}

void TestBootUnit::nothingWithoutSystemd()
{
    // Takes away the /run/systemd/system that init() made, the sign of a running systemd. Services
    // still install, but without a unit, a systemctl call or a line about booting.
    QDir(system).removeRecursively();
    Run r = run({"--install"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("[orvo-service] installed: ORVO-service (auto start, restart on failure)\n"));
    QVERIFY(!QFile::exists(BootUnit::unitPath()));
    r = run({"--uninstall"});
    QCOMPARE(r.out, QByteArray("[orvo-service] uninstalled\n"));
    QVERIFY(calls().isEmpty());
}

void TestBootUnit::failingSystemctlIsAWarning()
{
    qputenv("SYSTEMCTL_FAIL", "enable");
    Run r = run({"--install"});
    QCOMPARE(r.code, 0); // the service is installed; only the start at boot is missing
    QVERIFY2(
        r.err.contains("warning: orvo-scm.service not enabled - systemctl enable orvo-scm.service failed "
                       "(exit 1): Failed to enable"),
        r.err.constData());
    qunsetenv("SYSTEMCTL_FAIL");
    QCOMPARE(run({"--uninstall"}).code, 0);
    QVERIFY(!QFile::exists(BootUnit::unitPath()));
}

// systemd expands % and $ inside ExecStart, so both are doubled to stay literal: "100%" becomes
// "100%%" and "$x" becomes "$$x". The quotes hold the path with its space together, and a quote
// inside it gets a backslash.
void TestBootUnit::quotedProgram()
{
    const QByteArray text = BootUnit::unitText("/opt/my apps/100%/orvo-scm$x\"q");
    QVERIFY(text.contains("\nExecStart=\"/opt/my apps/100%%/orvo-scm$$x\\\"q\"\n"));
}

QTEST_GUILESS_MAIN(TestBootUnit)
#include "test-boot-unit.moc"
