// The NRPT client over the model store in a private program-data folder.
#include "platform/models/nrpt-store.h"
#include "service/net/nrpt-client.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using OrvoPlatform::NrptStore;

// Clients are mostly made afresh for each step, so what one wrote reaches the next only through
// the store file. Faults and call counts live in NrptStore as static state shared by the tests.
class TestNrptClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void addListRoundTrip();
    void removeByPrefix_data();
    void removeByPrefix();
    void failures_data();
    void failures();
    void hresultText_data();
    void hresultText();
    void twoProcessesLoseNothing();

private:
    void addComments(const QStringList& comments);
    // Holds the private folders, so it has to last for the whole run; its destructor deletes them.
    QTemporaryDir root;
};

void TestNrptClient::initTestCase()
{
    OrvoTest::isolateFolders(root);
}

// Runs before each test and each data row. Without it, rules and faults of one row would leak into
// the next.
void TestNrptClient::init()
{
    QFile::remove(NrptStore::storePath());
    NrptStore::setFaults({});
}

void TestNrptClient::addComments(const QStringList& comments)
{
    NrptClient client;
    QString error;
    for (const QString& c : comments)
        QVERIFY2(client.addRule({"."}, {"192.0.2.53"}, c, &error), qPrintable(error));
    // Setting faults also restarts the call counts, so the connects made while adding do not count
    // in the test that follows.
    NrptStore::setFaults({});
}

void TestNrptClient::addListRoundTrip()
{
    NrptClient client;
    QString error;
    QVERIFY(client.addRule({".lan"}, {"192.0.2.53", "2001:db8::53"},
                           "ORVO: local domain lan -> the local DNS", &error));
    QVERIFY(QFile::exists(NrptStore::storePath()));
    QList<NrptRuleInfo> rules;
    // A new client reads the rules back, which shows that they were stored and not just held by
    // the first one.
    QVERIFY(NrptClient().listRules(&rules, &error));
    QCOMPARE(rules.size(), 1);
    QVERIFY(rules[0].name.startsWith('{'));
    QCOMPARE(rules[0].comment, QStringLiteral("ORVO: local domain lan -> the local DNS"));
    QCOMPARE(rules[0].namespaceText, QStringLiteral(".lan"));
    QCOMPARE(rules[0].nameServersText, QStringLiteral("192.0.2.53, 2001:db8::53"));
    QList<OrvoPlatform::NrptRuleRecord> raw;
    NrptStore store;
    // The store has to be connected before it is listed, and 0 means success for both calls.
    QCOMPARE(store.connect(), 0u);
    QCOMPARE(store.list(&raw), 0u);
    QCOMPARE(raw[0].displayName, QStringLiteral("ORVO"));
}

void TestNrptClient::removeByPrefix_data()
{
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<int>("failRemoveAfter"); // -1: Remove never fails
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("connects");

    // The prefix is matched with its colon and by case, so neither "ORVO" nor "orvo: lower"
    // counts. With nothing to remove, one connect is enough.
    QTest::newRow("none match") << QStringList{"ORVO", "orvo: lower", "Other"} << -1 << 0 << 0 << "" << 1;
    QTest::newRow("some match") << QStringList{"ORVO: a", "ORVO", "orvo: x", "ORVO: b"} << -1 << 2 << 0 << ""
                                << 3;
    // The first Remove passes, the second fails once and the third passes: 2 removed, 1 left. Two
    // matching rules or three, the sweep connects three times, so connects do not grow with the
    // rules.
    QTest::newRow("one remove fails") << QStringList{"ORVO: a", "ORVO: b", "ORVO: c"} << 1 << 2 << 1
                                      << "Remove failed (0x80041001: Generic failure)" << 3;
}

void TestNrptClient::removeByPrefix()
{
    QFETCH(QStringList, comments);
    QFETCH(int, failRemoveAfter);
    QFETCH(int, removed);
    QFETCH(int, left);
    QFETCH(QString, error);
    QFETCH(int, connects);
    addComments(comments);
    if (failRemoveAfter >= 0)
        NrptStore::setFaults(
            {.failMethod = "Remove", .failCode = 0x80041001u, .failAfter = failRemoveAfter, .failTimes = 1});
    const orvo::nrpt::Sweep sweep = NrptClient().removeRulesWithPrefix("ORVO:");
    // The sweep is ok even when a Remove failed; that shows only in the error and in the number
    // left.
    QVERIFY(sweep.ok);
    QCOMPARE(sweep.removed, removed);
    QCOMPARE(int(sweep.left), left);
    QCOMPARE(sweep.error, error);
    QCOMPARE(NrptStore::callCount("connect"), connects);
    QList<NrptRuleInfo> rules;
    QString text;
    QVERIFY(NrptClient().listRules(&rules, &text));
    // Rules without the prefix stay, as does one whose Remove failed: 4 rules less 2 removed
    // leaves 2.
    QCOMPARE(rules.size(), comments.size() - removed);
}

void TestNrptClient::failures_data()
{
    QTest::addColumn<NrptStore::Faults>("faults");
    QTest::addColumn<QString>("addError");
    QTest::addColumn<bool>("sweepOk");
    QTest::addColumn<QString>("sweepError");

    QTest::newRow("not answering")
        << NrptStore::Faults{.failMethod = "connect", .failCode = 0x800706BAu}
        << "ConnectServer(root\\Microsoft\\Windows\\DNS) failed (0x800706BA: The RPC "
           "server is unavailable.)"
        << false
        << "ConnectServer(root\\Microsoft\\Windows\\DNS) failed (0x800706BA: The RPC "
           "server is unavailable.)";
    // Here the call itself goes through and the method's own return value reports the failure, so
    // the text has no error code.
    QTest::newRow("add returns -1") << NrptStore::Faults{.addReturnValue = -1} << "Add returned -1" << true
                                    << "";
    QTest::newRow("add fails") << NrptStore::Faults{.failMethod = "Add", .failCode = 0x80041003u}
                               << "Add failed (0x80041003: Access denied)" << true << "";
    // Adding a rule does not use Get and succeeds; the sweep has to read the table and is not ok.
    QTest::newRow("get fails") << NrptStore::Faults{.failMethod = "Get", .failCode = 0x80041001u} << ""
                               << false << "Get failed (0x80041001: Generic failure)";
}

void TestNrptClient::failures()
{
    QFETCH(NrptStore::Faults, faults);
    QFETCH(QString, addError);
    QFETCH(bool, sweepOk);
    QFETCH(QString, sweepError);
    NrptStore::setFaults(faults);
    QString error;
    // The add has to succeed exactly when the row expects no error text. The same faults then meet
    // the sweep.
    QCOMPARE(NrptClient().addRule({"."}, {"192.0.2.53"}, "ORVO: x", &error), addError.isEmpty());
    QCOMPARE(error, addError);
    const orvo::nrpt::Sweep sweep = NrptClient().removeRulesWithPrefix("ORVO:");
    QCOMPARE(sweep.ok, sweepOk);
    QCOMPARE(sweep.error, sweepError);
}

void TestNrptClient::hresultText_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    // Without a known message the text holds the code alone, with no colon.
    QTest::newRow("no message") << 0x80001234u << "GetMethod failed (0x80001234)";
    QTest::newRow("trailing blank") << 0x8004100Eu << "GetMethod failed (0x8004100E: Invalid namespace)";
    QTest::newRow("trailing CRLF") << 0x80070005u << "GetMethod failed (0x80070005: Access is denied.)";
    // Codes are padded to eight hex digits, so 0x5 becomes 0x00000005.
    QTest::newRow("small code") << 0x5u << "GetMethod failed (0x00000005)";
}

void TestNrptClient::hresultText()
{
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QCOMPARE(NrptClient::hresultText("GetMethod", code), text);
}

// The service's sweep and a tunnel process edit one table at the same time.
void TestNrptClient::twoProcessesLoseNothing()
{
    constexpr int kEach = 40;
    // Returns a count instead of checking, because the child can report only through its exit
    // status. Each process makes its own client after the fork, so they share nothing but the
    // store.
    auto addMany = [](const char* who) {
        NrptClient client;
        QString error;
        int added = 0;
        for (int i = 0; i < kEach; ++i)
            added += client.addRule({"."}, {"192.0.2.53"}, QStringLiteral("%1 %2").arg(who).arg(i), &error);
        return added;
    };
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // _exit skips destructors and exit handlers. A normal exit in the child could delete the
    // temporary folder that the parent still uses.
    if (child == 0) ::_exit(addMany("child") == kEach ? 0 : 1);
    QCOMPARE(addMany("parent"), kEach);
    int status = 0;
    // The child has to be finished before the rules are counted, or its last ones could be
    // missing.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QList<NrptRuleInfo> rules;
    QString error;
    QVERIFY(NrptClient().listRules(&rules, &error));
    // 2 * 40 = 80 rules. If both processes read the table and then wrote it back without a lock,
    // one would overwrite the other's rule and the count would fall short.
    QCOMPARE(rules.size(), 2 * kEach);
}

QTEST_GUILESS_MAIN(TestNrptClient)
#include "test-nrpt-client.moc"
