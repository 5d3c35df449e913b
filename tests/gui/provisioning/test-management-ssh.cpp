// Management commands against the loopback sshd: host-key pins, the
// maintenance command strings at the stand-ins, the upgrade poll, and the
// share-user commands of our real orvo-server. Privileged: needs root for
// sshd, its mount namespace and the test's network namespace; skips otherwise.
#include "gui/profiles/server-store.h"
#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/management-ssh.h"
#include "gui/provisioning/server-maintenance.h"
#include "gui/provisioning/ssh-error-texts.h"
#include "gui/provisioning/ssh-runner.h"
#include "tests/gui/provisioning/rig-fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using OrvoTest::kRigPassword;
using OrvoTest::SshRig;

// addColumn() and QFETCH carry values as Qt metatypes, so the enum has to be declared as one.
Q_DECLARE_METATYPE(SshRunner::Client)

namespace {

// done tells a command that ended with code 0 from a callback that has not come yet, since code
// starts at 0 as well.
struct Answer
{
    bool done = false;
    QString out;
    int code = 0;
    QString err;
};

} // namespace

// The tests share one rig and one server, set up in initTestCase(), because starting sshd and
// installing for each would be slow. init() restores the pin, the current server and the prompt's
// reply; what is installed on the server carries over, so the order of the tests matters.
class TestManagementSsh : public QObject
{
    Q_OBJECT

    OrvoTest::RigFixture fx;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ServerStore> store;
    QString serverFile;
    QList<HostKeyQuestion> questions;
    // The reply to the host-key prompt. It is read when a question comes, so a test can change it
    // between two commands on the same ManagementSsh.
    bool trustKeys = true;

    QString writeServer(const QString& password);
    Answer exec(ManagementSsh& ssh, const QString& command);
    std::unique_ptr<ManagementSsh> management(SshRunner::Client client);

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pinTable_data();
    void pinTable();
    void noPasswordStartsNothing();
    void wrongPasswordText_data();
    void wrongPasswordText();
    void maintenanceCommandsReachTheServer();
    void upgradePollEndsInTheRebootQuestion();
    void refusedWhileConnected();
    void shareUserCommands_data();
    void shareUserCommands();
};

void TestManagementSsh::initTestCase()
{
    fx.setUp();
    // A QSKIP in initTestCase() skips the whole class, so the tests below may use fx.rig without
    // checking it.
    if (!fx.rig) QSKIP(qPrintable(fx.skipReason));
    settings = std::make_unique<QSettings>();
    store = std::make_unique<ServerStore>(settings.get());
    serverFile = writeServer(kRigPassword);
    QVERIFY(!serverFile.isEmpty());
    QVERIFY(fx.firstSetUp());
}

void TestManagementSsh::init()
{
    fx.rig->clearCalls();
    questions.clear();
    trustKeys = true;
    // pinTable() leaves the rig with another host key, so the pin is read afresh from the rig
    // here. With it in place, commands run without a question.
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    // wrongPasswordText() points the catalog at a file that it then deletes, so the shared server
    // has to be selected again.
    store->catalog()->follow(serverFile);
}

void TestManagementSsh::cleanupTestCase()
{
    fx.rig.reset();
    OrvoProvisioning::setLogSink({});
}

// Writes the file but neither lists nor selects it. The caller passes the path on or hands it to
// follow().
QString TestManagementSsh::writeServer(const QString& password)
{
    const QJsonObject profile{{"serverIpv4AddrIn", SshRig::kHost},
                              {"sshUser", "root"},
                              {"sshPort", QString::number(SshRig::kPort)},
                              {"sshPassword", password}};
    return store->writeServerFile(profile);
}

std::unique_ptr<ManagementSsh> TestManagementSsh::management(SshRunner::Client client)
{
    auto ssh = std::make_unique<ManagementSsh>(store.get());
    ssh->client = client;
    ssh->hostKeyPrompt = [this](const HostKeyQuestion& q, std::function<void(bool)> answer) {
        questions << q;
        // The reply comes on a later turn of the event loop, as it would from a dialog, so the
        // prompt has returned by then. trustKeys is copied at the time of the question, and a
        // later change does not affect a pending reply.
        QTimer::singleShot(0, [answer, trust = trustKeys] { answer(trust); });
    };
    return ssh;
}

// Runs the command on the current server and spins the event loop until the callback comes, for at
// most 30 s. After a timeout the caller gets the defaults, with done false and code 0.
Answer TestManagementSsh::exec(ManagementSsh& ssh, const QString& command)
{
    Answer a;
    ssh.sshExecFor(store->currentPath(), command, false,
                   [&a](const QString& out, int code, const QString& err) {
                       a = {true, out, code, err};
                   });
    OrvoTest::waitFor([&] { return a.done; }, 30000);
    return a;
}

// Shared by the table tests, so that a failure names the client it happened with.
static void clientRows()
{
    QTest::addColumn<SshRunner::Client>("client");
    QTest::newRow("plink") << SshRunner::Client::Plink;
    QTest::newRow("openssh") << SshRunner::Client::OpenSsh;
}

void TestManagementSsh::pinTable_data()
{
    clientRows();
}

// First use asks, the same key passes, a changed key stops naming both keys,
// and the pin moves only after a confirmation.
void TestManagementSsh::pinTable()
{
    QFETCH(SshRunner::Client, client);
    auto ssh = management(client);
    // Undoes the pin that init() has just set. Without this the first command would find a known
    // key and ask nothing.
    fx.clearPins();
    Answer a = exec(*ssh, "echo first");
    QCOMPARE(a.code, 0);
    QCOMPARE(a.out.trimmed(), QString("first"));
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions[0].isFirstUse());
    // Has to be read now, because restartWithNewHostKey() replaces the file it comes from.
    const QString oldKey = fx.rig->hostFingerprint();
    QCOMPARE(HostKeyPins::pinned(SshRig::kHost), oldKey);

    a = exec(*ssh, "echo again");
    QCOMPARE(a.out.trimmed(), QString("again"));
    // Still one question: a key that matches its pin passes silently.
    QCOMPARE(questions.size(), 1);

    QString why;
    QVERIFY2(fx.rig->restartWithNewHostKey(&why), qPrintable(why));
    const QString newKey = fx.rig->hostFingerprint();
    trustKeys = false;
    a = exec(*ssh, "echo changed");
    // The reply was no, so the command must not run. The empty output shows that its echo did not
    // reach the server.
    QCOMPARE(a.code, int(ManagementSsh::KeyNotConfirmed));
    QVERIFY(a.out.isEmpty());
    QVERIFY(a.err.contains(oldKey) && a.err.contains(newKey));
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions[1].pinnedFingerprint, oldKey);
    QCOMPARE(questions[1].scannedFingerprint, newKey);
    // A refused key must leave the old pin in place; otherwise the next command would accept the
    // new key without asking.
    QCOMPARE(HostKeyPins::pinned(SshRig::kHost), oldKey);

    // The pin still holds the old key, so this command meets the same mismatch. This time the
    // reply is yes, the command runs and the pin moves.
    trustKeys = true;
    a = exec(*ssh, "echo confirmed");
    QCOMPARE(a.out.trimmed(), QString("confirmed"));
    QCOMPARE(HostKeyPins::pinned(SshRig::kHost), newKey);
    for (const QString& line : fx.logLines)
        QVERIFY2(!line.contains(kRigPassword), qPrintable(line));
    QVERIFY(fx.runFolders().isEmpty());
}

void TestManagementSsh::noPasswordStartsNothing()
{
    const QString file = writeServer(QString());
    auto ssh = management(SshRunner::Client::Plink);
    Answer a;
    // Called directly and not through exec(), which would spin the event loop. done being true
    // right after the call proves that the refusal comes before sshExecFor() returns.
    ssh->sshExecFor(file, "reboot", false, [&a](const QString& out, int code, const QString& err) {
        a = {true, out, code, err};
    });
    QVERIFY(a.done);
    QCOMPARE(a.code, int(ManagementSsh::NoCredentials));
    QVERIFY(fx.rig->calls().isEmpty());
    QFile::remove(file);
}

void TestManagementSsh::wrongPasswordText_data()
{
    clientRows();
}

void TestManagementSsh::wrongPasswordText()
{
    QFETCH(SshRunner::Client, client);
    // The pin from init() is valid and the user exists, so the password is the one thing wrong
    // with this login.
    const QString file = writeServer(QStringLiteral("wrong"));
    store->catalog()->follow(file);
    auto ssh = management(client);
    const Answer a = exec(*ssh, "reboot");
    QVERIFY(a.code > 0);
    QVERIFY2(sshUserMessage(a.err).contains("did not accept the password"), qPrintable(a.err));
    QVERIFY(fx.rig->calls().isEmpty());
    QFile::remove(file);
}

void TestManagementSsh::maintenanceCommandsReachTheServer()
{
    auto ssh = management(SshRunner::Client::Plink);
    // The first function carries commands over SSH, the second tells whether the client is
    // connected. It says no here, while refusedWhileConnected() says yes.
    ServerMaintenance maintenance([&ssh](const QString& c, auto done) { ssh->sshExec(c, done); },
                                  [] { return false; });
    QSignalSpy toasts(&maintenance, &ServerMaintenance::toast);

    maintenance.scanServer();
    QVERIFY(toasts.wait(30000));
    // takeFirst() empties the spy, so the next wait() and check deal with the toast of the next
    // action alone.
    QCOMPARE(toasts.takeFirst().at(0).toString(), QString("Found services: OWG"));
    maintenance.doReboot();
    QVERIFY(toasts.wait(30000));
    QCOMPARE(toasts.takeFirst().at(0).toString(), QString("Reboot command sent"));
    maintenance.clearServer();
    QVERIFY(toasts.wait(30000));
    QCOMPARE(toasts.takeFirst().at(0).toString(), QString("Server cleared"));
    QVERIFY(!QFileInfo::exists(fx.rig->optDir() + "/vpnbox/orvo"));

    const QStringList expected = {"docker ps -a --format {{.Names}}", "reboot ", "docker inspect orvo-awg",
                                  "docker rm -f orvo-awg", "docker inspect orvo-xray"};
    QCOMPARE(fx.rig->calls(), expected);
    // Put the server back for the tests that follow.
    HostKeyPins::pin(SshRig::kHost, fx.rig->hostFingerprint());
    SshRunner runner;
    runner.scriptPath = OrvoTest::installScript();
    QSignalSpy ok(&runner, &SshRunner::succeeded);
    // shareUserCommands() adds and removes awg peers, which needs the installation that
    // clearServer() has just taken away.
    runner.start(SshRig::kHost, SshRig::kPort, "root", kRigPassword, "awg");
    QVERIFY(ok.wait(60000));
}

void TestManagementSsh::upgradePollEndsInTheRebootQuestion()
{
    // The upgrade's end is read from this marker, so one left from before could end the poll too
    // early.
    QFile::remove(fx.rig->rootHome() + "/orvo-upgrade.done");
    auto ssh = management(SshRunner::Client::Plink);
    ServerMaintenance maintenance([&ssh](const QString& c, auto done) { ssh->sshExec(c, done); },
                                  [] { return false; });
    // Short enough for several polls to fall into the extra second waited below, which is where a
    // repeated question would show.
    maintenance.pollIntervalMs = 300;
    QSignalSpy question(&maintenance, &ServerMaintenance::rebootQuestion);
    QSignalSpy toasts(&maintenance, &ServerMaintenance::toast);
    maintenance.updatePackages();
    QVERIFY(question.wait(30000));
    QVERIFY(!maintenance.upgradeInProgress());
    QTest::qWait(1000); // polls still in flight must not ask again
    QCOMPARE(question.size(), 1);
    // A successful upgrade ends in the question alone, with no toast beside it.
    QVERIFY(toasts.isEmpty());
    const QStringList calls = fx.rig->calls();
    QVERIFY2(calls.contains("apt-get update -qq"), qPrintable(calls.join('\n')));
    QVERIFY(calls.contains(
        "apt-get -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold -y upgrade"));
    QFile done(fx.rig->rootHome() + "/orvo-upgrade.done");
    QVERIFY(done.open(QIODevice::ReadOnly));
    QCOMPARE(done.readAll().trimmed(), QByteArray("0"));
}

void TestManagementSsh::refusedWhileConnected()
{
    auto ssh = management(SshRunner::Client::Plink);
    ServerMaintenance maintenance([&ssh](const QString& c, auto done) { ssh->sshExec(c, done); },
                                  [] { return true; });
    QSignalSpy toasts(&maintenance, &ServerMaintenance::toast);
    maintenance.doReboot();
    maintenance.clearServer();
    // No event loop has run since the two calls, so both refusals must have been reported at once.
    QCOMPARE(toasts.size(), 2);
    // Gives a command started by mistake time to reach the server and its log before the log is
    // checked.
    QTest::qWait(300);
    QVERIFY(fx.rig->calls().isEmpty());
}

// orvo-server's answers as the share code reads them: one JSON object, and
// the exit codes 0, 2 ("usage:"), 3 (in use / unknown) and 4 (not installed).
void TestManagementSsh::shareUserCommands_data()
{
    // The rows form a sequence on one server, so their order matters and a row run alone may fail.
    // For instance, "awg add again" gets 3 because the row before it created anna, and "xray add"
    // needs the installation from "xray install".
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("error");
    const QStringList peer = {"id", "privateKey", "presharedKey", "address", "gateway", "publicKey"};
    QTest::newRow("awg add") << "orvo-server awg peer add --id anna" << 0 << peer << "";
    QTest::newRow("awg add again") << "orvo-server awg peer add --id anna" << 3 << QStringList()
                                   << "already exists";
    QTest::newRow("awg rm") << "orvo-server awg peer rm anna" << 0 << QStringList{"id"} << "";
    QTest::newRow("awg rm again") << "orvo-server awg peer rm anna" << 3 << QStringList() << "does not exist";
    // Nothing in this class installs plain WireGuard, so the server has to answer 4, not 3.
    QTest::newRow("wg not installed")
        << "orvo-server wg peer add --id anna" << 4 << QStringList() << "not installed";
    QTest::newRow("bad id") << "orvo-server awg peer add --id -x" << 2 << QStringList() << "usage:";
    // anna has been removed by now, so a server that accepted --id here would answer 3 and not 2.
    QTest::newRow("rm with --id") << "orvo-server awg peer rm --id anna" << 2 << QStringList() << "usage:";
    QTest::newRow("unknown") << "orvo-server hysteria user add --id a" << 2 << QStringList() << "usage:";
    QTest::newRow("xray install") << "orvo-server xray install --host 127.0.0.1" << 0
                                  << QStringList{"xrayUuid", "xrayPublicKey"} << "";
    QTest::newRow("xray add") << "orvo-server xray user add --id ivan" << 0
                              << QStringList{"id", "uuid", "flow"} << "";
    QTest::newRow("openvpn install") << "orvo-server openvpn install --transport tcp --port 4443" << 0
                                     << QStringList{"ovpnCaCert", "ovpnClientKey", "ovpnTaKey"} << "";
    QTest::newRow("openvpn add") << "orvo-server openvpn user add --id ivan" << 0
                                 << QStringList{"id", "ovpnBase64"} << "";
    QTest::newRow("ipsec install") << "orvo-server ipsec install" << 0
                                   << QStringList{"ipsecUser", "ipsecCaCert"} << "";
    QTest::newRow("ipsec add") << "orvo-server ipsec user add --id ivan" << 0
                               << QStringList{"id", "ipsecUser", "ipsecPass"} << "";
    QTest::newRow("ipsec rm") << "orvo-server ipsec user rm ivan" << 0 << QStringList{"id"} << "";
}

void TestManagementSsh::shareUserCommands()
{
    QFETCH(QString, command);
    QFETCH(int, code);
    QFETCH(QStringList, members);
    QFETCH(QString, error);
    auto ssh = management(SshRunner::Client::Plink);
    const Answer a = exec(*ssh, command);
    QVERIFY2(a.code == code, qPrintable(QStringLiteral("%1: %2 %3").arg(a.code).arg(a.out, a.err)));
    // Exactly one JSON object on standard output.
    QJsonParseError parse;
    const QJsonObject object = QJsonDocument::fromJson(a.out.toUtf8(), &parse).object();
    // The parser alone would also accept an object spread over several lines. Counting newlines in
    // the trimmed text makes sure that the answer is one line.
    QVERIFY2(parse.error == QJsonParseError::NoError && a.out.trimmed().count('\n') == 0, qPrintable(a.out));
    // toString() gives an empty string for a missing member and for one that is not a string, so
    // this one check covers presence, type and content.
    for (const QString& member : members)
        QVERIFY2(!object.value(member).toString().isEmpty(), qPrintable(member + " in " + a.out));
    if (!error.isEmpty()) {
        QVERIFY2(object.value("error").toString().contains(error), qPrintable(a.out));
        // A usage error appears twice: as JSON on standard output for the program and as plain
        // text on standard error.
        if (error == "usage:") QVERIFY(a.err.startsWith("usage:"));
    }
    // The profile arrives in Base64 inside the JSON. Once decoded, it has to carry the
    // certificates and keys inline, since a shared user gets no other files with it.
    if (command.contains("openvpn user add")) {
        const QString text =
            QString::fromUtf8(QByteArray::fromBase64(object.value("ovpnBase64").toString().toLatin1()));
        for (const char* tag : {"<ca>", "</cert>", "<key>", "</tls-auth>"})
            QVERIFY2(text.contains(tag), qPrintable(text));
    }
}

// No display is needed, but the event loop is: the spies and exec() wait on it for the SSH
// commands to finish.
QTEST_GUILESS_MAIN(TestManagementSsh)
#include "test-management-ssh.moc"
