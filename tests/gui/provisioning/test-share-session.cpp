// Sharing flows against a scripted server: the outcome of each add answer
// (retries, older tool, failures), copies, full access, the busy guard, and
// the outcome of each remove answer. No SSH here; the rig test runs the real tool.
#include "gui/profiles/server-store.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-session.h"
#include "gui/provisioning/share-users.h"
#include "gui/provisioning/ssh-error-texts.h"
#include "tests/support/user-folders.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// One scripted answer of the server: exit code, standard output, standard error. The callback
// takes them in another order, output before code, and answerLater() does the swap.
struct Reply
{
    int code = 0;
    QString out;
    QString err;
};

// What the session asked its command runner to do, kept so that tests can check the command, the
// server file it was meant for and the quiet flag.
struct Call
{
    QString path;
    QString command;
    bool quiet = false;
};

// The two raw strings join into one JSON object. Its values differ from the OWNER- ones in
// writeServer(), so a test can tell whose key ended up in a share.
const QString kPeer = R"({"id":"anna","privateKey":"ANNA-KEY","presharedKey":"ANNA-PSK",)"
                      R"("address":"10.8.2.3/32","gateway":"10.8.2.1","publicKey":"ANNA-PUB"})";

// The answer that makes the session try the next id. Both parts count: code 3 and the words
// "already exists"; addOutcomes has a row where code 3 without them is a plain failure.
Reply inUse(const QString& id)
{
    return {3, QStringLiteral(R"({"error":"peer %1 already exists"})").arg(id),
            QStringLiteral("peer %1 already exists").arg(id)};
}

} // namespace

// Lets a Reply travel through QVariant, which addColumn and QFETCH use for test data. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Reply)

class TestShareSession : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // The order of these four matters: the session is given raw pointers to the stores, and the
    // stores one to the settings. Members are destroyed in reverse order, so each goes before what
    // it points to.
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<ServerStore> servers;
    std::unique_ptr<ShareClientStore> clients;
    std::unique_ptr<ShareSession> session;
    QList<Call> calls;
    QList<Reply> replies; // answered in order; none left: the call never returns
    QStringList logLines;
    QString serverFile;

    QString writeServer(bool withPassword);
    void answerLater(ManagementCallback done);

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void issuedUserIsStored();
    void exactlyFourAttempts();
    void addOutcomes_data();
    void addOutcomes();
    void copyWithoutStoredPassword();
    void fullAccessWhileBusy();
    void noServerNoShare();
    void revokeOutcomes_data();
    void revokeOutcomes();
    void revokeWithoutServerCall();
};

// The folders are redirected before any QSettings or store exists, so the tests do not touch the
// user's real data. A default-constructed QSettings finds its place by the organization and
// application names set here.
void TestShareSession::initTestCase()
{
    OrvoTest::isolateUserFolders(home);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
    OrvoProvisioning::setLogSink([this](const QString& line) { logLines << line; });
}

// The log sink is global and captures this object, so it is taken away before the object is
// destroyed.
void TestShareSession::cleanupTestCase()
{
    OrvoProvisioning::setLogSink({});
}

// Writes an owner's server file and returns its path. The profile mixes values a new user should
// inherit, such as S3, with the owner's secrets, which should stay out of the share. Without the
// SSH password the session makes a copy and runs no command.
QString TestShareSession::writeServer(bool withPassword)
{
    QJsonObject profile = QJsonDocument::fromJson(R"({"serverIpv4AddrIn":"192.0.2.10","serverName":"Home",
        "sshUser":"root","sshPort":22,"privateKey":"OWNER-KEY","serverPublicKey":"SERVER-PUB","serverPort":51820,
        "deviceIpv4Address":"10.8.2.2/32","Jc":4,"S3":7,"I1":"<b 0x01>","awgInstalled":true,
        "xrayUuid":"OWNER-UUID","xrayPublicKey":"PUB"})")
                              .object();
    if (withPassword) profile.insert("sshPassword", "OWNER-PW");
    return servers->writeServerFile(profile);
}

// Runs before every test function and every data row, so each starts with one followed server, no
// scripted replies and an empty log.
void TestShareSession::init()
{
    // The old session goes first, because it still points to the stores that are replaced below.
    session.reset();
    settings = std::make_unique<QSettings>();
    // Settings outlive the QSettings object, so what the previous test stored has to be cleared
    // explicitly.
    settings->clear();
    servers = std::make_unique<ServerStore>(settings.get());
    clients = std::make_unique<ShareClientStore>(settings.get());
    serverFile = writeServer(true);
    servers->catalog()->follow(serverFile);
    calls.clear();
    replies.clear();
    logLines.clear();
    // The session gets a recorder in place of SSH: each command is noted in calls and then
    // answered from the script.
    session = std::make_unique<ShareSession>(
        servers.get(), clients.get(),
        [this](const QString& path, const QString& command, bool quiet, ManagementCallback done) {
            calls << Call{path, command, quiet};
            answerLater(std::move(done));
        });
}

// Answers from the event loop and not inside the call, as a real server would, so a test can still
// see the session busy right after runShare(). The reply is taken at once, which pairs replies
// with calls in order.
void TestShareSession::answerLater(ManagementCallback done)
{
    if (replies.isEmpty()) return;
    const Reply reply = replies.takeFirst();
    // With the session as context object, an answer still pending when the session is destroyed is
    // dropped instead of calling into it.
    QTimer::singleShot(0, session.get(), [done, reply] { done(reply.out, reply.code, reply.err); });
}

void TestShareSession::issuedUserIsStored()
{
    replies = {{0, kPeer, {}}};
    QSignalSpy ready(session.get(), &ShareSession::contentReady);
    QSignalSpy busy(session.get(), &ShareSession::busyChanged);
    // The spaces around the name are deliberate: the record is stored as "Anna" and the id becomes
    // "anna".
    session->runShare(AppShareFormat, false, "  Anna ", "awg");
    QVERIFY(session->busy());
    QVERIFY(ready.wait(5000));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].command, QString("orvo-server awg peer add --id anna"));
    QCOMPARE(calls[0].path, serverFile);
    // Adding a user runs quietly, while the revocation in revokeOutcomes does not.
    QVERIFY(calls[0].quiet);
    // One signal for becoming busy and one for becoming free again.
    QCOMPARE(busy.size(), 2);
    QVERIFY(!session->busy());
    const ShareClient record = clients->record("Anna");
    QCOMPARE(record.kind, QString("user"));
    QCOMPARE(record.id, QString("anna"));
    QCOMPARE(record.plane, QString("awg"));
    QCOMPARE(record.server, QString("Home"));
    QCOMPARE(record.serverPath, serverFile);
    QVERIFY(session->note().contains("\"Anna\""));
    QJsonObject stored;
    QVERIFY(clients->knownShareClient("Anna", "awg", serverFile, stored));
    // The stored profile is a blend: the key comes from the server's answer, S3 from the owner's
    // file, and the owner's XRay id and SSH password are left out.
    QCOMPARE(stored.value("privateKey").toString(), QString("ANNA-KEY"));
    QCOMPARE(stored.value("S3").toInt(), 7);
    QVERIFY(!stored.contains("xrayUuid") && !stored.contains("sshPassword"));
    QVERIFY(session->content().configText.startsWith("orvo://"));
    QCOMPARE(logLines, QStringList{"uni215: issue plane=awg id=anna attempt=0"});

    // A second share under the same name is a new user "Anna 2".
    replies = {{0, QString(kPeer).replace("ANNA-KEY", "SECOND"), {}}};
    // The name is taken in the local list already, so it becomes "Anna 2" before the server is
    // asked. The id "anna-2" is thus the first attempt, not a retry after a refusal.
    session->runShare(AppShareFormat, false, "Anna", "awg");
    QVERIFY(ready.wait(5000));
    QCOMPARE(calls.last().command, QString("orvo-server awg peer add --id anna-2"));
    QCOMPARE(clients->shareClients(), (QStringList{"Anna", "Anna 2"}));
}

void TestShareSession::exactlyFourAttempts()
{
    // The fifth reply would succeed. If the session tried once more it would take that reply and
    // store a user, and the checks on the commands and the empty list would fail.
    replies = {inUse("anna"), inUse("anna-2"), inUse("anna-3"), inUse("anna-4"), {0, kPeer, {}}};
    QSignalSpy status(session.get(), &ShareSession::statusChanged);
    // The Cyrillic name is turned into Latin letters for the id, giving "anna", and the retries
    // append -2, -3 and -4 to it.
    session->runShare(AppShareFormat, false, QString::fromUtf8("Анна"), "awg");
    QTRY_VERIFY_WITH_TIMEOUT(!session->busy(), 5000);
    QStringList commands;
    for (const Call& call : calls)
        commands << call.command;
    QCOMPARE(commands,
             (QStringList{"orvo-server awg peer add --id anna", "orvo-server awg peer add --id anna-2",
                          "orvo-server awg peer add --id anna-3", "orvo-server awg peer add --id anna-4"}));
    // The message names the last id tried, not the first; the second argument marks the status as
    // an error.
    QCOMPARE(status.last().at(0).toString(), userNotCreatedText("peer anna-4 already exists"));
    QVERIFY(status.last().at(1).toBool());
    QVERIFY(clients->shareClients().isEmpty());
    QVERIFY(logLines.last().startsWith("uni215: issue failed rc=3 err=peer anna-4 already exists"));
}

// What one add answer leads to.
void TestShareSession::addOutcomes_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("kind"); // the stored record's kind, "" for none
    QTest::addColumn<QString>("status");
    const QString cannot = cannotManageUsersText();
    // Code 2 together with a usage text means the server's tool does not know this command. The
    // share then falls back to a copy, and the empty status says that no error is shown.
    QTest::newRow("older tool") << Reply{2, R"({"error":"usage: orvo-server awg peer add --id ID"})",
                                         "usage: orvo-server awg peer add --id ID"}
                                << "copy"
                                << "";
    // Code 2 alone is not enough for the fallback: without the usage text it is reported as an
    // ordinary SSH failure.
    QTest::newRow("2 without usage") << Reply{2, "", "bash: line 1: syntax error"} << ""
                                     << sshUserMessage("bash: line 1: syntax error");
    QTest::newRow("3 without already exists")
        << Reply{3, R"({"error":"peer anna is busy"})", ""} << "" << userNotCreatedText("peer anna is busy");
    // 127 is the shell's code for a command it cannot find. It leads to the same message as a
    // server where awg is not installed.
    QTest::newRow("no tool") << Reply{127, "", "bash: orvo-server: command not found"} << "" << cannot;
    QTest::newRow("not installed") << Reply{4, R"({"error":"awg is not installed on this server"})", ""} << ""
                                   << cannot;
    // Exit code 0 does not settle it: an error member in the answer, or an answer that is not
    // JSON, still counts as a failure and stores nothing.
    QTest::newRow("0 with error member")
        << Reply{0, R"({"error":"keys failed","id":"anna"})", ""} << "" << userNotCreatedText("keys failed");
    QTest::newRow("0 without json") << Reply{0, "ok", ""} << "" << userNotCreatedText(unexpectedAnswerText());
    // 255 is the code ssh itself uses when the connection fails. The expected text is built from
    // the bare phrase, so the user and address in the raw line must not change the message.
    QTest::newRow("wrong password") << Reply{255, "", "root@192.0.2.10: Permission denied (password)."} << ""
                                    << sshUserMessage("Permission denied");
}

void TestShareSession::addOutcomes()
{
    QFETCH(Reply, reply);
    QFETCH(QString, kind);
    QFETCH(QString, status);
    replies = {reply};
    QSignalSpy statusSpy(session.get(), &ShareSession::statusChanged);
    QSignalSpy ready(session.get(), &ShareSession::contentReady);
    session->runShare(AppShareFormat, false, "Anna", "awg");
    QTRY_VERIFY_WITH_TIMEOUT(!session->busy(), 5000);
    // None of these answers is retried; that is reserved for an id in use.
    QCOMPARE(calls.size(), 1);
    // An unknown name yields a record with an empty kind, so this one line covers both the rows
    // that store a copy and those that store nothing.
    QCOMPARE(clients->record("Anna").kind, kind);
    QCOMPARE(ready.size(), kind.isEmpty() ? 0 : 1);
    QCOMPARE(statusSpy.last().at(0).toString(), status);
    // The error flag goes with the text: it is set exactly when the status is not empty.
    QCOMPARE(statusSpy.last().at(1).toBool(), !status.isEmpty());
    if (kind == "copy") {
        QVERIFY(session->note().contains("older"));
        QVERIFY(logLines.contains("uni233: the server's orvo-server is older - a copy"));
    }
}

void TestShareSession::copyWithoutStoredPassword()
{
    // Follows a server file without the SSH password in place of the one init() wrote.
    servers->catalog()->follow(writeServer(false));
    QSignalSpy ready(session.get(), &ShareSession::contentReady);
    session->runShare(XrayShareFormat, false, "", "awg");
    // The copy needs no server, so the content is ready before runShare() returns and no waiting
    // is needed.
    QCOMPARE(ready.size(), 1);
    QVERIFY(calls.isEmpty());
    // An empty name is stored as "client".
    const ShareClient record = clients->record("client");
    QCOMPARE(record.kind, QString("copy"));
    // The XRay format decides the plane, although "awg" was passed as the protocol.
    QCOMPARE(record.plane, QString("xray"));
    QVERIFY(record.id.isEmpty());
    QVERIFY(session->note().contains("can be created only by the server's owner"));
    QJsonObject stored;
    QFile file(ShareClientStore::shareClientFile("client"));
    QVERIFY(file.exists());
    QVERIFY(session->content().configText.contains("OWNER-UUID")); // the owner's own access, as a copy
    // The copy holds only what the chosen format needs, so the owner's WireGuard key must not
    // travel with the XRay access.
    QVERIFY(!session->content().configText.contains("OWNER-KEY"));
    QVERIFY(session->content().nativeString.startsWith("vless://"));
}

void TestShareSession::fullAccessWhileBusy()
{
    session->runShare(AppShareFormat, false, "Anna", "awg"); // never answered
    QVERIFY(session->busy());
    // The second share is dropped while the first one waits: no further command is sent and there
    // is no content yet.
    session->runShare(AppShareFormat, false, "Ivan", "awg");
    QCOMPARE(calls.size(), 1);
    QVERIFY(session->content().isEmpty());
    QSignalSpy ready(session.get(), &ShareSession::contentReady);
    // Full access passes the busy guard, because it is built from the local server file and waits
    // for no command. The signal has therefore fired by the time runShare() returns.
    session->runShare(AppShareFormat, true, "", "awg");
    QCOMPARE(ready.size(), 1);
    QVERIFY(session->content().fullAccess);
    QVERIFY(session->note().isEmpty());
    QVERIFY(clients->shareClients().isEmpty()); // full access leaves no record
    QVERIFY(!session->content().qrParts.isEmpty());
}

void TestShareSession::noServerNoShare()
{
    // Both steps are needed: the catalog follows nothing, and with the file deleted there is no
    // other server to fall back on.
    servers->catalog()->follow(QString());
    QFile::remove(serverFile);
    QSignalSpy toast(session.get(), &ShareSession::toast);
    session->runShare(AppShareFormat, true, "Anna", "awg");
    QCOMPARE(toast.size(), 1);
    QCOMPARE(toast[0].at(0).toString(), QString("Connect a server first — nothing to share yet."));
    QCOMPARE(toast[0].at(1).toInt(), 8000);
    // Toast arguments are the text, a duration, the error flag and the accent flag; revokeOutcomes
    // checks the last two against each other.
    QVERIFY(toast[0].at(2).toBool());
    QVERIFY(calls.isEmpty());
}

void TestShareSession::revokeOutcomes_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("toast"); // the last toast, "" for the question instead
    QTest::newRow("revoked") << Reply{0, R"({"id":"anna-2","removed":true})", ""} << true << "Access revoked";
    // Code 3 with "does not exist" counts as success: the user is already gone from the server, so
    // only the local entry is left to remove.
    QTest::newRow("gone already") << Reply{3, R"({"error":"peer anna-2 does not exist"})", ""} << true
                                  << "This user is no longer on the server — the entry is removed.";
    // Code -1 stands for a server file that no longer exists. As nothing can be revoked there, the
    // session asks whether to drop the entry instead of showing a result.
    QTest::newRow("server file gone") << Reply{-1, "", ""} << false << "";
    // The toast is put together from a fixed opening, the error member of the answer and a fixed
    // ending. The next row has no JSON, so the middle part is missing and the standard error text
    // is not shown.
    QTest::newRow("failed")
        << Reply{1, R"({"error":"cannot restart orvo-awg"})", ""} << false
        << "Could not revoke the access on the server. cannot restart orvo-awg The user stays "
           "in the list — try again.";
    QTest::newRow("no json")
        << Reply{255, "", "Connection refused"} << false
        << "Could not revoke the access on the server. The user stays in the list — try again.";
}

// Revocation runs on the record's own server file, whichever server is current.
void TestShareSession::revokeOutcomes()
{
    QFETCH(Reply, reply);
    QFETCH(bool, removed);
    QFETCH(QString, toast);
    // A second server is made the current one below, so a session that used the current server
    // instead of the record's own would fail the path check.
    const QString other = servers->writeServerFile(QJsonObject{{"serverIpv4AddrIn", "192.0.2.20"}});
    clients->registerShareClient("Anna", "{}",
                                 QJsonObject{{"kind", "user"},
                                             {"id", "anna-2"},
                                             {"plane", "awg"},
                                             {"server", "Home"},
                                             {"serverPath", serverFile}});
    servers->catalog()->follow(other);
    replies = {reply};
    QSignalSpy toasts(session.get(), &ShareSession::toast);
    QSignalSpy question(session.get(), &ShareSession::removeQuestion);
    QSignalSpy users(session.get(), &ShareSession::usersChanged);
    session->revokeShareUser("Anna");
    // The progress toast appears within the call itself, before any answer has arrived.
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts[0].at(0).toString(), QString("Revoking on the server…"));
    // The flow ends in one of two ways: a second toast with the outcome, or the question when the
    // server file is gone.
    QTRY_VERIFY_WITH_TIMEOUT(toasts.size() == 2 || question.size() == 1, 5000);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].command, QString("orvo-server awg peer rm anna-2"));
    QCOMPARE(calls[0].path, serverFile);
    QVERIFY(!calls[0].quiet);
    QCOMPARE(clients->contains("Anna"), !removed);
    // The list is announced as changed only if the entry really went; a failed revocation leaves
    // it in place.
    QCOMPARE(users.size(), removed ? 1 : 0);
    if (toast.isEmpty()) {
        QCOMPARE(question.size(), 1);
        QCOMPARE(ShareSession::goneServerQuestion("Anna").title, QString("Remove \"Anna\" from the list?"));
        // Plays the user confirming the question, which removes the entry locally. The return is
        // needed because this row has no second toast for the checks below.
        session->removeShareClient("Anna");
        QVERIFY(!clients->contains("Anna"));
        return;
    }
    QCOMPARE(toasts[1].at(0).toString(), toast);
    QCOMPARE(toasts[1].at(2).toBool(), !removed); // error style
    QCOMPARE(toasts[1].at(3).toBool(), removed);  // accent style
    QVERIFY(logLines.contains("uni215: revoke plane=awg id=anna-2"));
}

void TestShareSession::revokeWithoutServerCall()
{
    // A copy has no id of its own on the server, so revoking it just deletes the local entry,
    // without a command.
    clients->registerShareClient("Copy", "{}",
                                 QJsonObject{{"kind", "copy"}, {"plane", "awg"}, {"serverPath", serverFile}});
    // This user has an id but no serverPath, so the session cannot know which server to revoke it
    // on.
    clients->registerShareClient("Lost", "{}",
                                 QJsonObject{{"kind", "user"}, {"id", "lost"}, {"plane", "awg"}});
    QSignalSpy question(session.get(), &ShareSession::removeQuestion);
    session->revokeShareUser("Copy");
    QVERIFY(!clients->contains("Copy"));
    // No server file: never the default one; ask instead.
    session->revokeShareUser("Lost");
    QCOMPARE(question.size(), 1);
    QVERIFY(clients->contains("Lost"));
    QVERIFY(calls.isEmpty());
}

// The session, stores and timers need only an event loop, so this test runs on a QCoreApplication
// without any display.
QTEST_GUILESS_MAIN(TestShareSession)
#include "test-share-session.moc"
