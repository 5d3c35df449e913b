// Set-up runs against the loopback sshd with our real install script, through
// OpenSSH and through plink. Privileged: needs root for sshd, its mount
// namespace and the test's network namespace; skips otherwise.
#include "gui/profiles/server-store.h"
#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/install-merge.h"
#include "gui/provisioning/setup-codes.h"
#include "gui/provisioning/setup-progress.h"
#include "gui/provisioning/ssh-error-texts.h"
#include "gui/provisioning/ssh-runner.h"
#include "tests/gui/provisioning/rig-fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using OrvoTest::kRigPassword;
using OrvoTest::SshRig;

Q_DECLARE_METATYPE(SshRunner::Client)

namespace {

struct RunResult
{
    bool finished = false;
    bool ok = false;
    QString json;
    QString reason;
    int code = 0;
    QStringList lines;
    QList<HostKeyQuestion> questions;
    bool secretInClient = false;
};

} // namespace

class TestSshRunner : public QObject
{
    Q_OBJECT

    OrvoTest::RigFixture fx;

    RunResult run(SshRunner::Client client, const QString& password, bool trustKey = true,
                  int port = SshRig::kPort, int silenceMs = 660000,
                  const QString& role = QStringLiteral("awg"), const QString& extra = {});
    static QString lastLineOf(const QByteArray& output);

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void firstSetUpAsksDecodesAndMerges_data();
    void firstSetUpAsksDecodesAndMerges();
    void samePinRunsWithoutQuestion_data();
    void samePinRunsWithoutQuestion();
    void changedKeyStopsUntilConfirmed_data();
    void changedKeyStopsUntilConfirmed();
    void wrongPasswordIsRejected_data();
    void wrongPasswordIsRejected();
    void refusedPortFailsBeforeAnyClient();
    void silentSessionTimesOut_data();
    void silentSessionTimesOut();
    void removalPrintsAResult();
    void headerInjectionSendsNothing_data();
    void headerInjectionSendsNothing();
    void realClientTextsMap_data();
    void realClientTextsMap();
};

void TestSshRunner::initTestCase()
{
    fx.setUp();
    if (!fx.rig) QSKIP(qPrintable(fx.skipReason));
    QVERIFY2(QFile::exists(OrvoTest::installScript()), "orvo-install.sh is not in bin/");
    // In the private namespace, connections to port 2224 go unanswered.
    QVERIFY(QProcess::execute("nft", {"add table inet rig; add chain inet rig out { type filter hook output "
                                      "priority 0; }; add rule inet rig out tcp dport 2224 drop"}) == 0);
}

void TestSshRunner::init()
{
    fx.clearPins();
    fx.logLines.clear();
    fx.rig->clearCalls();
}

void TestSshRunner::cleanupTestCase()
{
    fx.rig.reset();
    OrvoProvisioning::setLogSink({});
}

RunResult TestSshRunner::run(SshRunner::Client client, const QString& password, bool trustKey, int port,
                             int silenceMs, const QString& role, const QString& extra)
{
    RunResult r;
    SshRunner runner;
    runner.client = client;
    runner.scriptPath = OrvoTest::installScript();
    runner.silenceMs = silenceMs;
    runner.envExtra = extra;
    connect(&runner, &SshRunner::logLine, this, [&](const QString& line) {
        r.lines << line;
        // While the client runs: the password is in no argument and no variable.
        if (QProcess* p = runner.clientProcess()) {
            const QString all = p->arguments().join('\n') + p->processEnvironment().toStringList().join('\n');
            if (all.contains(password)) r.secretInClient = true;
        }
    });
    connect(&runner, &SshRunner::hostKeyQuestion, this, [&](const HostKeyQuestion& q) {
        r.questions << q;
        QTimer::singleShot(0, &runner, [&runner, trustKey] { runner.answerHostKey(trustKey); });
    });
    connect(&runner, &SshRunner::succeeded, this, [&](const QString& json) {
        r.finished = r.ok = true;
        r.json = json;
    });
    connect(&runner, &SshRunner::failed, this, [&](const QString& reason, int code) {
        r.finished = true;
        r.reason = reason;
        r.code = code;
    });
    runner.start(SshRig::kHost, port, QStringLiteral("root"), password, role);
    OrvoTest::waitFor([&] { return r.finished; }, 60000);
    return r;
}

QString TestSshRunner::lastLineOf(const QByteArray& output)
{
    const QStringList lines = QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

static void clientRows()
{
    QTest::addColumn<SshRunner::Client>("client");
    QTest::newRow("openssh") << SshRunner::Client::OpenSsh;
    QTest::newRow("plink") << SshRunner::Client::Plink;
}

void TestSshRunner::firstSetUpAsksDecodesAndMerges_data()
{
    clientRows();
}

void TestSshRunner::firstSetUpAsksDecodesAndMerges()
{
    QFETCH(SshRunner::Client, client);
    const RunResult r = run(client, kRigPassword);
    QVERIFY2(r.ok, qPrintable(r.reason + " / " + r.lines.join(" | ")));
    QCOMPARE(r.questions.size(), 1);
    QVERIFY(r.questions[0].isFirstUse());
    QCOMPARE(r.questions[0].scannedFingerprint, fx.rig->hostFingerprint());
    QCOMPARE(HostKeyPins::pinned(SshRig::kHost), fx.rig->hostFingerprint());

    const QJsonObject result = QJsonDocument::fromJson(r.json.toUtf8()).object();
    QCOMPARE(result.value("serverIpv4AddrIn").toString(), QString(SshRig::kHost));
    QVERIFY(result.value("awgInstalled").toBool());
    QVERIFY(result.value("deviceIpv4Address").toString().startsWith("10.8.2."));
    QVERIFY(result.contains("Jc") && result.contains("H4") && result.contains("privateKey"));

    // The progress lines move the steps up to "Done".
    QList<int> steps;
    for (const QString& line : r.lines) {
        const int step = SetupProgress::stepForLine(line, false);
        if (step >= 0) steps << step;
    }
    QVERIFY2(steps.contains(2) && steps.last() == 4, qPrintable(r.lines.join(" | ")));
    QVERIFY(fx.rig->calls().filter(QRegularExpression("^docker (run -d|restart) .*orvo-awg")).size() == 1);

    // The password reached the server (the login worked) and nothing else.
    QVERIFY(!r.secretInClient);
    for (const QString& line : r.lines + fx.logLines)
        QVERIFY2(!line.contains(kRigPassword), qPrintable(line));
    QVERIFY2(fx.runFolders().isEmpty(), qPrintable(fx.runFolders().join(' ')));

    // The result lands in a sealed server file with the run's SSH values.
    QSettings settings;
    ServerStore store(&settings);
    const SetupRun setupRun{QString(), QString(), SshRig::kHost, SshRig::kPort, "root", kRigPassword};
    const InstallOutcome outcome = InstallMerge::apply(store, setupRun, r.json, false);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    const QJsonObject stored = ServerStore::configFromFile(outcome.path);
    QCOMPARE(stored.value("sshPort").toInt(), SshRig::kPort);
    QCOMPARE(stored.value("sshPassword").toString(), kRigPassword);
    QCOMPARE(settings.value("lastConfig").toString(), outcome.path);
    QVERIFY(settings.value("serverList").toStringList().contains(outcome.path));
    QFile raw(outcome.path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains(kRigPassword.toUtf8()));
}

void TestSshRunner::samePinRunsWithoutQuestion_data()
{
    clientRows();
}

void TestSshRunner::samePinRunsWithoutQuestion()
{
    QFETCH(SshRunner::Client, client);
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    const RunResult r = run(client, kRigPassword);
    QVERIFY2(r.ok, qPrintable(r.reason));
    QVERIFY(r.questions.isEmpty());
}

void TestSshRunner::changedKeyStopsUntilConfirmed_data()
{
    clientRows();
}

void TestSshRunner::changedKeyStopsUntilConfirmed()
{
    QFETCH(SshRunner::Client, client);
    const QString oldKey = fx.rig->hostFingerprint();
    HostKeyPins::pin(SshRig::kHost, oldKey);
    QString why;
    QVERIFY2(fx.rig->restartWithNewHostKey(&why), qPrintable(why));
    const QString newKey = fx.rig->hostFingerprint();
    QVERIFY(newKey != oldKey);

    const RunResult refused = run(client, kRigPassword, false);
    QCOMPARE(refused.code, int(OrvoSetup::KeyNotConfirmed));
    QCOMPARE(refused.questions.size(), 1);
    QCOMPARE(refused.questions[0].pinnedFingerprint, oldKey);
    QCOMPARE(refused.questions[0].scannedFingerprint, newKey);
    QCOMPARE(HostKeyPins::pinned(SshRig::kHost), oldKey);
    QVERIFY2(fx.rig->calls().isEmpty(), "a script reached the server behind an unconfirmed key");

    const RunResult confirmed = run(client, kRigPassword, true);
    QVERIFY2(confirmed.ok, qPrintable(confirmed.reason));
    QCOMPARE(HostKeyPins::pinned(SshRig::kHost), newKey);
}

void TestSshRunner::wrongPasswordIsRejected_data()
{
    clientRows();
}

void TestSshRunner::wrongPasswordIsRejected()
{
    QFETCH(SshRunner::Client, client);
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    const RunResult r = run(client, QStringLiteral("not the password"));
    QCOMPARE(r.code, int(OrvoSetup::Rejected));
    QVERIFY2(r.reason.contains("did not accept the password"), qPrintable(r.reason));
    QVERIFY(fx.rig->calls().isEmpty());
}

void TestSshRunner::refusedPortFailsBeforeAnyClient()
{
    const RunResult r = run(SshRunner::Client::OpenSsh, kRigPassword, true, SshRig::kClosedPort);
    QCOMPARE(r.code, int(OrvoSetup::Unreachable));
    QCOMPARE(r.reason, noSshResponseText(SshRig::kClosedPort));
    QVERIFY(r.questions.isEmpty());
}

void TestSshRunner::silentSessionTimesOut_data()
{
    clientRows();
}

void TestSshRunner::silentSessionTimesOut()
{
    QFETCH(SshRunner::Client, client);
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    fx.rig->setStall(true);
    const RunResult r = run(client, kRigPassword, true, SshRig::kPort, 1500);
    fx.rig->setStall(false);
    QCOMPARE(r.code, int(OrvoSetup::Silent));
    QCOMPARE(r.reason, silenceText());
    QVERIFY(fx.runFolders().isEmpty());
}

void TestSshRunner::removalPrintsAResult()
{
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    const RunResult r = run(SshRunner::Client::OpenSsh, kRigPassword, true, SshRig::kPort, 660000, "remove",
                            "ORVO_REMOVE_ROLE=awg\n");
    QVERIFY2(r.ok, qPrintable(r.reason + " / " + r.lines.join(" | ")));
    QCOMPARE(QJsonDocument::fromJson(r.json.toUtf8()).object().value("removed").toString(), QString("awg"));
    QVERIFY(!QFileInfo::exists(fx.rig->optDir() + "/vpnbox/orvo/awg"));
    QVERIFY(std::any_of(r.lines.begin(), r.lines.end(),
                        [](const QString& line) { return SetupProgress::stepForLine(line, true) == 2; }));
}

void TestSshRunner::headerInjectionSendsNothing_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("extra");
    QTest::newRow("role with a newline") << "awg\nreboot"
                                         << "";
    QTest::newRow("port with ;") << "openvpn"
                                 << "ORVO_OVPN_PORT=1194;reboot\n";
    QTest::newRow("transport with ;") << "openvpn"
                                      << "ORVO_OVPN_TRANSPORT=udp;reboot\n";
    QTest::newRow("a line of its own") << "openvpn"
                                       << "ORVO_OVPN_TRANSPORT=udp\nreboot\n";
    QTest::newRow("quote in a target") << "remove"
                                       << "ORVO_REMOVE_ROLE=awg'\n";
    QTest::newRow("unknown name") << "awg"
                                  << "PATH=/tmp\n";
}

void TestSshRunner::headerInjectionSendsNothing()
{
    QFETCH(QString, role);
    QFETCH(QString, extra);
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    SshRunner runner;
    runner.scriptPath = OrvoTest::installScript();
    runner.envExtra = extra;
    int code = 0;
    connect(&runner, &SshRunner::failed, this, [&](const QString&, int c) { code = c; });
    runner.start(SshRig::kHost, SshRig::kPort, "root", kRigPassword, role);
    QCOMPARE(code, int(OrvoSetup::InvalidRequest));
    QVERIFY(runner.findChildren<QProcess*>().isEmpty());
    QTest::qWait(200);
    QVERIFY(fx.rig->calls().isEmpty());
}

// What the installed clients really print, through the two error tables.
void TestSshRunner::realClientTextsMap_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("userText");
    const QString port = QString::number(SshRig::kPort);
    const QString closed = QString::number(SshRig::kClosedPort);
    const QStringList ssh = {"-F", "none", "-o", "NumberOfPasswordPrompts=1", "-o", "ConnectTimeout=2"};
    const QString wrongKey = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    QTest::newRow("ssh refused") << "ssh" << ssh + QStringList{"-p", closed, "root@127.0.0.1", "true"}
                                 << int(OrvoSetup::Unreachable) << "refused the SSH connection";
    QTest::newRow("plink refused") << "plink" << QStringList{"-batch", "-P", closed, "root@127.0.0.1", "true"}
                                   << int(OrvoSetup::Unreachable) << "refused the SSH connection";
    QTest::newRow("ssh timed out") << "ssh" << ssh + QStringList{"-p", "2224", "root@127.0.0.1", "true"}
                                   << int(OrvoSetup::TimedOut) << "connection timeout";
    QTest::newRow("ssh unknown host key") << "ssh" << ssh + QStringList{"-o",
                                                                        "StrictHostKeyChecking=yes",
                                                                        "-o",
                                                                        "UserKnownHostsFile=/dev/null",
                                                                        "-p",
                                                                        port,
                                                                        "root@127.0.0.1",
                                                                        "true"}
                                          << int(OrvoSetup::Rejected) << "verify the server key";
    QTest::newRow("plink unknown host key")
        << "plink" << QStringList{"-batch", "-hostkey", wrongKey, "-P", port, "root@127.0.0.1", "true"}
        << int(OrvoSetup::Rejected) << "verify the server key";
}

void TestSshRunner::realClientTextsMap()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, userText);
    QProcess client;
    client.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    client.start(program, arguments);
    client.closeWriteChannel();
    QVERIFY(client.waitForFinished(30000));
    const QString last = lastLineOf(client.readAllStandardError());
    int mapped = 0;
    setupErrorText(last, client.exitCode(), &mapped);
    QVERIFY2(mapped == code, qPrintable(QStringLiteral("%1 -> %2").arg(last).arg(mapped)));
    QVERIFY2(sshUserMessage(last).contains(userText), qPrintable(last + " -> " + sshUserMessage(last)));
}

QTEST_GUILESS_MAIN(TestSshRunner)
#include "test-ssh-runner.moc"
