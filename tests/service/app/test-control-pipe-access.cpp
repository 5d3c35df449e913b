// Who may command the service over its control pipe and the supervisor: a
// stub console service, and clients run as root, a login-range uid that no
// account holds, a system account and nobody.
#include "platform/models/service-manager.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OrvoPlatform;

namespace {

const QString kHelper = QStringLiteral(ORVO_OTHER_USER_HELPER);
const QByteArray kProfile =
    R"({"type":"activate","attempt":1,"privateKey":"k","serverPublicKey":"pk",)"
    R"("serverPort":51820,"deviceIpv4Address":"10.0.0.2/32","serverIpv4AddrIn":"203.0.113.9"})";
// Compared byte for byte with the line received, so the order of the keys and the spacing count.
const QByteArray kRefusal = R"({"errorCode":5,"message":"not allowed","type":"error"})";
// The two refused accounts lie on either side of the login range that writeLoginRoot() sets: 1 is
// below 1000 and 65534 above 60000.
constexpr uint kDaemonUid = 1;
constexpr uint kNobodyUid = 65534;

// What another account's client saw: the lines it received and whether the
// service closed the connection.
struct Talk
{
    QList<QByteArray> lines;
    bool closed = false;
};

// Runs the helper under the given uid and parses its report. A received frame is printed after
// "line ", whose five characters are cut off, so a frame reading "closed" cannot be mistaken for
// the bare "closed" that reports the end of the connection. A helper that prints nothing gives an
// empty Talk.
Talk talk(uint uid, const QString& socket, const QByteArray& stop, const QStringList& lines)
{
    QProcess p;
    p.start(kHelper, QStringList{QString::number(uid), "talk", socket, QString::fromUtf8(stop)} + lines);
    p.waitForFinished(15000);
    Talk t;
    for (const QByteArray& out : p.readAllStandardOutput().split('\n')) {
        if (out.startsWith("line ")) t.lines << out.mid(5);
        if (out == "closed") t.closed = true;
    }
    return t;
}

// A client of the control pipe as root, the test's own account.
class RootClient
{
public:
    bool open(const QString& path)
    {
        socket.connectToServer(path);
        return socket.waitForConnected(3000);
    }
    // One frame per line, so a frame must not contain a newline. The flush starts the write at
    // once, as no event loop runs between the calls of a test.
    void send(const QByteArray& frame)
    {
        socket.write(frame + '\n');
        socket.flush();
    }
    // Returns the next frame of the given type and drops the others it passes, so frames must be
    // awaited in the order they arrive. Lines already buffered are read before waiting, because
    // waitForReadyRead() reports only new data. On a timeout the object is empty, and a value
    // looked up in it reads as an empty string or false.
    QJsonObject next(const QString& type, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (socket.canReadLine()) {
                const QJsonObject frame = QJsonDocument::fromJson(socket.readLine().trimmed()).object();
                if (frame.value("type").toString() == type) return frame;
            }
            socket.waitForReadyRead(50);
        }
        return {};
    }
    // Suits only requests whose answer bears the same type, such as "status" and "logs".
    QJsonObject ask(const QByteArray& type)
    {
        send(R"({"type":")" + type + R"("})");
        return next(QString::fromUtf8(type));
    }
    QLocalSocket socket;
};

} // namespace

class TestControlPipeAccess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commands_data();
    void commands();
    void logindSessions();
    void refusalLoggedOncePerMinute();
    void supervisorRule_data();
    void supervisorRule();

private:
    bool ensureService();
    bool setTunnel(bool up);
    QString pipePath() const { return dir.filePath("run/orvo"); }
    void writeLoginRoot(bool logind, const QByteArray& userState);

    QTemporaryDir dir;
    // 0 means no free uid found yet; the search in initTestCase() runs until this changes.
    uint userUid = 0;
    // One process shared by the tests. A "quit" ends it, and ensureService() starts the next when
    // needed.
    QProcess service;
    QByteArray serviceErr;
};

void TestControlPipeAccess::initTestCase()
{
    if (::geteuid() != 0) QSKIP("needs root: clients run as other users");
    QVERIFY(dir.isValid());
    OrvoTest::isolateFolders(dir);
    // Other accounts must reach the socket inside the temporary folder.
    for (const QString& d : {dir.path(), dir.filePath("run")})
        QCOMPARE(::chmod(QFile::encodeName(d).constData(), 0755), 0);
    // The service inherits this environment when ensureService() starts it, so the variables must
    // be set before then.
    qputenv("ORVO_LOGIN_ROOT", QFile::encodeName(dir.filePath("login-root")));
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    qputenv("ORVO_SCM_IDLE_MS", "300");
    writeLoginRoot(false, {});

    // A login-range uid that no account holds: the rule goes by the number, and
    // the user database stays untouched (rewriting /etc/shadow under other
    // tests' bind mounts would pull their private copies away).
    for (uint uid = 59000 + uint(::getpid()) % 900; uid > 1000 && !userUid; --uid)
        if (!::getpwuid(uid)) userUid = uid;
    // The pid spreads the starting point over 59000 to 59899, so parallel runs tend to pick
    // different uids: pid 12345 starts at 59645 and walks down to the first number without an
    // account. If none is free, userUid is still 0 and fails here.
    QVERIFY2(userUid >= 1000 && userUid <= 60000, "a free uid in the login range");
}

void TestControlPipeAccess::cleanupTestCase()
{
    // The service may still run after the last test, or may never have started if initTestCase()
    // skipped. Waiting after the kill reaps it before the QProcess is destroyed.
    if (service.state() != QProcess::NotRunning) {
        service.kill();
        service.waitForFinished(5000);
    }
    if (::geteuid() == 0) {
        ServiceManager scm;
        if (scm.open(ServiceManager::AllAccess).ok()) scm.shutdownSupervisor();
    }
}

// The machine the service sees: a login.defs with the usual range, and with
// `logind` logind's folders with `userState` as the test account's record.
void TestControlPipeAccess::writeLoginRoot(bool logind, const QByteArray& userState)
{
    QDir root(dir.filePath("login-root"));
    // Built anew on each call, so no session record from an earlier case remains.
    root.removeRecursively();
    QVERIFY(root.mkpath("etc"));
    QVERIFY(root.mkpath("run/systemd/users"));
    QFile defs(root.filePath("etc/login.defs"));
    QVERIFY(defs.open(QIODevice::WriteOnly));
    defs.write("UID_MIN 1000\nUID_MAX 60000\n");
    defs.close();
    // Without run/systemd/system logind counts as absent, and the login range alone decides.
    if (!logind) return;
    QVERIFY(root.mkpath("run/systemd/system"));
    // logind runs but has no record of the account, which is the case of a user without a session.
    if (userState.isEmpty()) return;
    QFile record(root.filePath(QStringLiteral("run/systemd/users/%1").arg(userUid)));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write("UID=" + QByteArray::number(userUid) + "\nSTATE=" + userState + "\n");
}

bool TestControlPipeAccess::ensureService()
{
    if (service.state() == QProcess::Running) return true;
    service.start(OrvoTest::programPath("orvo-service"), {"--backend=stub", "--console"});
    if (!service.waitForStarted(5000)) return false;
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Waits for the line that says the socket is there; a client connecting earlier would fail.
    // The output is collected because the line may arrive in pieces.
    while (!out.contains("[orvo-service] listening") && t.elapsed() < 5000) {
        service.waitForReadyRead(100);
        out += service.readAllStandardOutput();
    }
    return out.contains("[orvo-service] listening");
}

// Sends a command only if the tunnel is not yet in the wanted state. The change is awaited on the
// connection that sent the command, and false means that it did not come in time.
bool TestControlPipeAccess::setTunnel(bool up)
{
    RootClient root;
    if (!root.open(pipePath())) return false;
    const bool isUp = root.ask("status").value("connected").toBool();
    if (isUp == up) return true;
    root.send(up ? kProfile : QByteArray(R"({"type":"deactivate"})"));
    return !root.next(up ? "connected" : "disconnected").isEmpty();
}

void TestControlPipeAccess::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("served");
    // Six commands by four identities give 24 rows, all against the shared service. After a served
    // "quit" the next row starts a new one.
    for (const char* command : {"status", "logs", "cleanlogs", "activate", "deactivate", "quit"}) {
        QTest::addRow("%s as root", command) << command << "root" << true;
        QTest::addRow("%s as login-range user", command) << command << "user" << true;
        QTest::addRow("%s as system account", command) << command << "daemon" << false;
        QTest::addRow("%s as nobody", command) << command << "nobody" << false;
    }
}

// Refused clients get one error frame and are closed, and nothing they sent
// changes the tunnel, the logs or the service; served ones get the command.
void TestControlPipeAccess::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, who);
    QFETCH(bool, served);
    writeLoginRoot(false, {});
    QVERIFY(ensureService());
    const bool activating = command == "activate";
    RootClient root;
    QVERIFY(root.open(pipePath()));
    if (root.ask("logs").value("logs").toString().isEmpty()) QVERIFY(setTunnel(false)); // a line to keep
    // After a "cleanlogs" row the log can be empty with the tunnel already down, so setTunnel()
    // sent nothing. A plain deactivate is sent anyway, since comparing two empty logs would prove
    // nothing.
    if (root.ask("logs").value("logs").toString().isEmpty()) root.send(R"({"type":"deactivate"})");
    // Puts the tunnel opposite to what the command would do, so that an effect shows: down before
    // "activate", up before the others. A refused "deactivate" must then still find it connected.
    QVERIFY(setTunnel(!activating));
    // Taken after setTunnel(), so that a line logged by the switch itself is not put down to the
    // refused client.
    const QString logsBefore = root.ask("logs").value("logs").toString();
    QVERIFY(!logsBefore.isEmpty());

    const uint uid = who == "root" ? 0u : who == "user" ? userUid : who == "daemon" ? kDaemonUid : kNobodyUid;
    const QByteArray frame = activating ? kProfile : R"({"type":")" + command.toUtf8() + R"("})";
    // The client sends the command and then "status". For a served client the status answer marks
    // the end of the command's own frames; after "quit" the connection closes instead.
    const Talk t =
        talk(uid, pipePath(), R"("type":"status")", {QString::fromUtf8(frame), R"({"type":"status"})"});

    if (!served) {
        // Two frames went out, yet exactly one refusal may come back.
        QCOMPARE(t.lines, QList<QByteArray>{kRefusal});
        QVERIFY(t.closed);
        QCOMPARE(service.state(), QProcess::Running);
        QCOMPARE(root.ask("status").value("connected").toBool(), !activating);
        // The refusal must not appear in the logs that clients read; refusalLoggedOncePerMinute()
        // finds it on the service's error stream.
        QCOMPARE(root.ask("logs").value("logs").toString(), logsBefore);
        return;
    }
    QVERIFY(!t.lines.contains(kRefusal));
    if (command == "quit") {
        QVERIFY(t.closed);
        QVERIFY(service.waitForFinished(5000));
        return;
    }
    QVERIFY2(!t.lines.isEmpty() && t.lines.last().contains(R"("type":"status")"), t.lines.join('\n'));
    if (command == "logs") QVERIFY(t.lines.first().contains(R"("type":"logs")"));
    // The tunnel was brought up before the command, so its "connected (stub)" line must be gone.
    if (command == "cleanlogs")
        QVERIFY(!root.ask("logs").value("logs").toString().contains("connected (stub)"));
    // The news reaches root's connection although another client gave the command. It may already
    // be buffered, which next() allows for.
    if (command == "activate") QVERIFY(!root.next("connected").isEmpty());
    if (command == "deactivate") QCOMPARE(root.ask("status").value("connected").toBool(), false);
}

// With logind running, its record decides: a login-range account without an
// active or online session is refused.
void TestControlPipeAccess::logindSessions()
{
    QVERIFY(ensureService());
    // The empty state stands for no record at all. "lingering" is a user whose processes are kept
    // without a login, so it does not count as a session.
    const struct
    {
        QByteArray state;
        bool served;
    } cases[] = {{"active", true}, {"online", true}, {"lingering", false}, {"", false}};
    for (const auto& c : cases) {
        // The service is not restarted between cases, so it has to look at these files anew for
        // each client.
        writeLoginRoot(true, c.state);
        const Talk t = talk(userUid, pipePath(), R"("type":"status")", {R"({"type":"status"})"});
        QVERIFY2(t.lines.contains(kRefusal) == !c.served, c.state.constData());
    }
    writeLoginRoot(false, {});
}

void TestControlPipeAccess::refusalLoggedOncePerMinute()
{
    // Earlier rows may have had both uids refused within the last minute, which would hold their
    // lines back. A new process starts with no such memory.
    if (service.state() == QProcess::Running) {
        RootClient root;
        QVERIFY(root.open(pipePath()));
        root.send(R"({"type":"quit"})");
        QVERIFY(service.waitForFinished(5000));
    }
    // Drops what the old process wrote, so the counts below start from zero.
    service.readAllStandardError();
    QVERIFY(ensureService());
    // Three refusals of one uid must give a single line, while the other uid still gets its own:
    // the limit is kept per uid.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(talk(kNobodyUid, pipePath(), "status", {R"({"type":"status"})"}).lines,
                 QList<QByteArray>{kRefusal});
    QCOMPARE(talk(kDaemonUid, pipePath(), "status", {R"({"type":"status"})"}).lines,
             QList<QByteArray>{kRefusal});
    // Each refusal is logged before its error frame goes out, so once the last
    // one is in, every earlier line is too.
    QByteArray err;
    // The expression is evaluated again on each try, and each time it appends what has arrived
    // since.
    QTRY_VERIFY((err += service.readAllStandardError()).contains("control pipe: uid 1 refused"));
    QCOMPARE(err.count("control pipe: uid 65534 refused"), 1);
    QCOMPARE(err.count("control pipe: uid 1 refused"), 1);
}

void TestControlPipeAccess::supervisorRule_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("served");
    QTest::newRow("root") << "root" << true;
    QTest::newRow("login-range user") << "user" << true;
    QTest::newRow("system account") << "daemon" << false;
    // Has to stay the last row, because supervisorRule() deletes the service it shares between
    // rows when it gets here.
    QTest::newRow("nobody") << "nobody" << false;
}

// The main service's rule lets interactive users query and start it; the
// supervisor now counts only them as IU.
void TestControlPipeAccess::supervisorRule()
{
    QFETCH(QString, who);
    QFETCH(bool, served);
    writeLoginRoot(false, {});
    const QString name = QStringLiteral("orvo-t%1-rule").arg(::getpid());
    ServiceManager scm;
    QVERIFY(scm.open(ServiceManager::AllAccess).ok());
    ServiceConfig config;
    config.name = name;
    config.displayName = name;
    config.commandLine = QStringLiteral("\"%1\"").arg(kHelper);
    const Result made = scm.createService(config);
    // The name is the same in each row of a run, so the first row creates the service and later
    // ones get 1073, "already exists".
    QVERIFY(made.ok() || made.code() == 1073);
    ServiceAccessRule rule;
    // Full access for the system (SY) and administrators (BA); interactive users (IU) may query
    // the status (LC) and start (RP). Other accounts match no entry, so their status request ends
    // in error 5.
    QVERIFY(rule.parse("D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)"));
    QVERIFY(scm.setAccessRule(name, rule).ok());

    const uint uid = who == "root" ? 0u : who == "user" ? userUid : who == "daemon" ? kDaemonUid : kNobodyUid;
    const QString status = QStringLiteral(R"({"op":"status","name":"%1"})").arg(name);
    // Talks to the supervisor's socket directly, as the other uid; scm itself works as root and
    // would not show the rule at work.
    const Talk t = talk(uid, ServiceManager::socketPath(), R"("error")", {status});
    QCOMPARE(t.lines.size(), 1);
    const QJsonObject answer = QJsonDocument::fromJson(t.lines.first()).object();
    QCOMPARE(answer.value("error").toInt(), served ? 0 : 5);
    if (who == "nobody") QVERIFY(scm.deleteService(name).ok());
}

QTEST_GUILESS_MAIN(TestControlPipeAccess)
#include "test-control-pipe-access.moc"
