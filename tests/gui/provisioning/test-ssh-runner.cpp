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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>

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

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong() * 1024;
}

// An ssh-agent of the test's own, holding `count` keys; its debug output shows every request.
class KeyAgent
{
public:
    bool start(int count, QString* why)
    {
        agent.setProcessChannelMode(QProcess::MergedChannels);
        agent.start(QStringLiteral("ssh-agent"), {"-d", "-a", socket()});
        if (!OrvoTest::waitFor([&] { return QFileInfo::exists(socket()); }, 10000)) {
            *why = QStringLiteral("ssh-agent did not start");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SSH_AUTH_SOCK"), socket());
        for (int i = 0; i < count; ++i) {
            const QString key = dir.filePath(QStringLiteral("key%1").arg(i));
            if (QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}) != 0) {
                *why = QStringLiteral("ssh-keygen failed");
                return false;
            }
            QProcess add;
            add.setProcessEnvironment(env);
            add.start(QStringLiteral("ssh-add"), {"-q", key});
            if (!add.waitForFinished(10000) || add.exitCode() != 0) {
                *why = QStringLiteral("ssh-add failed: ") + QString::fromUtf8(add.readAllStandardError());
                return false;
            }
        }
        return true;
    }
    QString socket() const { return dir.filePath(QStringLiteral("agent.sock")); }
    // What the agent logged since the last call (waiting a little for late lines).
    QString requests()
    {
        while (agent.waitForReadyRead(300)) {
        }
        return QString::fromUtf8(agent.readAll());
    }
    ~KeyAgent()
    {
        agent.kill();
        agent.waitForFinished(5000);
    }

private:
    QTemporaryDir dir;
    QProcess agent;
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
    void agentKeysAreNeverOffered_data();
    void agentKeysAreNeverOffered();
    void endlessLineStaysBounded();
    void xrayServerConfigMatchesTheProfile();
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
    // Started once, or reloaded in place when an earlier row started it.
    QVERIFY(
        fx.rig->calls()
            .filter(QRegularExpression("^docker (run -d .*orvo-awg|exec orvo-awg /entrypoint reload awg)"))
            .size() == 1);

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

void TestSshRunner::agentKeysAreNeverOffered_data()
{
    clientRows();
}

// Seven keys in the user's agent: a client that offers them is cut off by
// MaxAuthTries before the password; ours logs in with the password, no key shown.
void TestSshRunner::agentKeysAreNeverOffered()
{
    QFETCH(SshRunner::Client, client);
    KeyAgent agent;
    QString why;
    QVERIFY2(agent.start(7, &why), qPrintable(why));
    const QByteArray oldSocket = qgetenv("SSH_AUTH_SOCK");
    qputenv("SSH_AUTH_SOCK", agent.socket().toUtf8());
    const auto restore = qScopeGuard([&] {
        if (oldSocket.isEmpty())
            qunsetenv("SSH_AUTH_SOCK");
        else
            qputenv("SSH_AUTH_SOCK", oldSocket);
    });

    // The case is real: a plain client with this agent never gets to the password.
    QProcess plain;
    plain.start("ssh",
                {"-F", "none", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
                 "BatchMode=yes", "-p", QString::number(SshRig::kPort), "root@127.0.0.1", "true"});
    plain.closeWriteChannel();
    QVERIFY(plain.waitForFinished(30000));
    QVERIFY2(plain.readAllStandardError().contains("Too many authentication failures"), "control run");
    QVERIFY(agent.requests().contains("type 11")); // the plain client asked for the keys
    QString controlLog;
    QVERIFY(OrvoTest::waitFor(
        [&] {
            controlLog += fx.rig->sshdLog();
            return controlLog.count("Failed publickey") >= 6;
        },
        10000));

    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    const RunResult r = run(client, kRigPassword);
    QVERIFY2(r.ok, qPrintable(QString::number(r.code) + " " + r.reason));
    QString sshd;
    OrvoTest::waitFor(
        [&] {
            sshd += fx.rig->sshdLog();
            return sshd.contains("Accepted password for root");
        },
        10000);
    QVERIFY2(sshd.contains("Accepted password for root"), qPrintable(sshd));
    QVERIFY2(!sshd.contains("publickey"), qPrintable(sshd));
    const QString asked = agent.requests();
    QVERIFY2(!asked.contains("process_message"), qPrintable(asked));
}

// A hostile server prints 400 MB without a line feed: the run still ends with
// its result, memory stays small, the event loop keeps answering, and the line
// shown is cut at the cap with a note.
void TestSshRunner::endlessLineStaysBounded()
{
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    QTemporaryFile script;
    QVERIFY(script.open());
    const QByteArray result =
        QJsonDocument(QJsonObject{{"serverIpv4AddrIn", SshRig::kHost}}).toJson().toBase64();
    script.write("head -c 400000000 /dev/zero | tr '\\0' A\necho\necho ORVOCONFIG:" + result + "\n");
    script.close();

    SshRunner runner;
    runner.scriptPath = script.fileName();
    QStringList lines;
    bool finished = false;
    bool ok = false;
    connect(&runner, &SshRunner::logLine, this, [&](const QString& line) { lines << line; });
    connect(&runner, &SshRunner::succeeded, this, [&](const QString&) { finished = ok = true; });
    connect(&runner, &SshRunner::failed, this, [&](const QString&, int) { finished = true; });

    const qint64 before = residentBytes();
    qint64 peak = before;
    qint64 worstGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        worstGapMs = std::max(worstGapMs, sinceTick.restart());
        peak = std::max(peak, residentBytes());
    });
    ticker.start(20);
    runner.start(SshRig::kHost, SshRig::kPort, "root", kRigPassword, "awg");
    QVERIFY(OrvoTest::waitFor([&] { return finished; }, 240000));
    ticker.stop();
    QVERIFY(ok);
    QVERIFY2(peak - before < 48 * 1024 * 1024, qPrintable(QString::number((peak - before) >> 20) + " MiB"));
    QVERIFY2(worstGapMs < 1000, qPrintable(QString::number(worstGapMs) + " ms"));
    const auto cut =
        std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("AAAA"); });
    QVERIFY(cut != lines.end());
    QVERIFY2(cut->size() < 64 * 1024 + 100, qPrintable(QString::number(cut->size())));
    QVERIFY2(cut->contains(QString::number(400000000 - 64 * 1024) + " more characters not shown"),
             qPrintable(cut->right(80)));
}

// A script for the runner that runs one orvo-server command and hands its JSON back as the result.
static QString serverCommandScript(QTemporaryFile* file, const QString& command)
{
    file->open();
    file->write(QStringLiteral("out=$(/opt/vpnbox/orvo/bin/orvo-server %1 </dev/null)\n"
                               "printf 'ORVOCONFIG:%s\\n' \"$(printf '%s' \"$out\" | base64 -w0)\"\n")
                    .arg(command)
                    .toUtf8());
    file->close();
    return file->fileName();
}

// The public half of a Reality key (X25519, URL-safe Base64 without padding), through openssl.
static QString realityPublicKey(const QString& privateKey)
{
    const QByteArray raw = QByteArray::fromBase64(privateKey.toLatin1(), QByteArray::Base64UrlEncoding);
    QProcess pkey;
    pkey.start("openssl", {"pkey", "-inform", "DER", "-pubout", "-outform", "DER"});
    pkey.write(QByteArray::fromHex("302e020100300506032b656e04220420") + raw);
    pkey.closeWriteChannel();
    pkey.waitForFinished(10000);
    return QString::fromLatin1(pkey.readAllStandardOutput().right(32).toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Xray cannot run here: the server's configuration is checked as data against
// the profile the client gets, and against the users added and removed.
void TestSshRunner::xrayServerConfigMatchesTheProfile()
{
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    const RunResult installed =
        run(SshRunner::Client::OpenSsh, kRigPassword, true, SshRig::kPort, 660000, "xray");
    QVERIFY2(installed.ok, qPrintable(installed.reason + " / " + installed.lines.join(" | ")));
    const QJsonObject profile = QJsonDocument::fromJson(installed.json.toUtf8()).object();
    QVERIFY(fx.rig->calls().filter(QRegularExpression("^docker build -t orvo-xray")).size() == 1);
    QFile dockerfile(fx.rig->optDir() + "/vpnbox/orvo/images/xray/Dockerfile");
    QVERIFY(dockerfile.open(QIODevice::ReadOnly));
    const QString from = QString::fromUtf8(dockerfile.readLine()).trimmed();
    QVERIFY2(QRegularExpression("^FROM ghcr.io/xtls/xray-core:\\d+\\.\\d+\\.\\d+$").match(from).hasMatch(),
             qPrintable(from));

    QTemporaryFile addScript;
    SshRunner adder;
    adder.scriptPath = serverCommandScript(&addScript, "xray user add --id bob");
    QSignalSpy added(&adder, &SshRunner::succeeded);
    adder.start(SshRig::kHost, SshRig::kPort, "root", kRigPassword, "xray");
    QVERIFY(added.wait(60000));
    const QString bob =
        QJsonDocument::fromJson(added[0][0].toString().toUtf8()).object().value("uuid").toString();
    QVERIFY(!bob.isEmpty());

    QFile file(fx.rig->optDir() + "/vpnbox/orvo/xray/config.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject inbound = config.value("inbounds").toArray().at(0).toObject();
    QCOMPARE(inbound.value("port").toInt(), profile.value("xrayServerPort").toInt());
    QCOMPARE(inbound.value("protocol").toString(), QString("vless"));
    QStringList ids;
    for (const QJsonValue& client : inbound.value("settings").toObject().value("clients").toArray()) {
        ids << client.toObject().value("id").toString();
        QCOMPARE(client.toObject().value("flow").toString(), profile.value("xrayFlow").toString());
    }
    QCOMPARE(ids, (QStringList{bob, profile.value("xrayUuid").toString()}));
    const QJsonObject reality =
        inbound.value("streamSettings").toObject().value("realitySettings").toObject();
    QCOMPARE(realityPublicKey(reality.value("privateKey").toString()),
             profile.value("xrayPublicKey").toString());
    QCOMPARE(reality.value("shortIds").toArray().at(0).toString(), profile.value("xrayShortId").toString());
    QCOMPARE(reality.value("serverNames").toArray().at(0).toString(), profile.value("xraySni").toString());
    QCOMPARE(inbound.value("streamSettings").toObject().value("security").toString(), QString("reality"));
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
