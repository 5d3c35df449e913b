// The SDDL subset that stands in for a service's DACL.
#include "platform/models/service-access-rule.h"

#include <QTest>

using namespace OrvoPlatform;

// parse() checks which texts are accepted and that a refused one changes nothing. allows() checks
// the decision for a uid, a flag for an interactive user and the wanted rights: entries are taken
// in order, an earlier match outranks a later one, and a caller that no entry covers is refused.
class TestServiceAccessRule : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void allows_data();
    void allows();
};

void TestServiceAccessRule::parse_data()
{
    QTest::addColumn<QString>("sddl");
    QTest::addColumn<bool>("ok");
    QTest::newRow("the main service's") << "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)" << true;
    QTest::newRow("default") << ServiceAccessRule::kDefaultSddl << true;
    QTest::newRow("hex rights, deny") << "D:(D;;0x10;;;WD)(A;;GA;;;AU)" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no aces") << "D:" << false;
    QTest::newRow("unknown right") << "D:(A;;XX;;;IU)" << false;
    // Rights are written as pairs of letters, so LCR leaves a single letter over after LC.
    QTest::newRow("odd right letters") << "D:(A;;LCR;;;IU)" << false;
    QTest::newRow("unknown trustee") << "D:(A;;GA;;;ZZ)" << false;
    QTest::newRow("sid trustee") << "D:(A;;GA;;;S-1-5-32-545)" << false;
    QTest::newRow("flags given") << "D:(A;CI;GA;;;SY)" << false;
    QTest::newRow("junk between") << "D:(A;;GA;;;SY)x(A;;GA;;;BA)" << false;
    QTest::newRow("owner part") << "O:SYD:(A;;GA;;;SY)" << false;
}

void TestServiceAccessRule::parse()
{
    QFETCH(QString, sddl);
    QFETCH(bool, ok);
    ServiceAccessRule rule;
    // Gives the object a known rule first, so that the row under test has something to keep when
    // it is refused.
    QVERIFY(rule.parse("D:(A;;GA;;;SY)"));
    QCOMPARE(rule.parse(sddl), ok);
    // After a success text() returns the input unchanged, character for character.
    QCOMPARE(rule.text(), ok ? sddl : QStringLiteral("D:(A;;GA;;;SY)")); // a failed parse keeps the old rule
}

void TestServiceAccessRule::allows_data()
{
    QTest::addColumn<QString>("sddl");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<quint32>("wanted");
    QTest::addColumn<bool>("allowed");
    const QString main = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)";
    // uid 0 is covered by the full grants to SY and BA although the interactive flag is false.
    QTest::newRow("root everything") << main << 0u << false << ServiceRight::AllAccess << true;
    QTest::newRow("user status") << main << 1000u << true << ServiceRight::QueryStatus << true;
    QTest::newRow("user start") << main << 1000u << true << ServiceRight::Start << true;
    // Both wanted rights have to be granted, which the pair LCRP does for IU.
    QTest::newRow("user status and start")
        << main << 1000u << true << (ServiceRight::Start | ServiceRight::QueryStatus) << true;
    QTest::newRow("user stop") << main << 1000u << true << ServiceRight::Stop << false;
    QTest::newRow("user delete") << main << 1000u << true << ServiceRight::Delete << false;
    QTest::newRow("system account start") << main << 1u << false << ServiceRight::Start << false;
    QTest::newRow("system account status") << main << 1u << false << ServiceRight::QueryStatus << false;
    QTest::newRow("nobody start") << main << 65534u << false << ServiceRight::Start << false;
    // The same uid as in "user start"; the flag alone turns the answer from true to false.
    QTest::newRow("signed-out user start") << main << 1000u << false << ServiceRight::Start << false;
    QTest::newRow("default: user start")
        << ServiceAccessRule::kDefaultSddl << 1000u << true << ServiceRight::Start << false;
    QTest::newRow("default: user config")
        << ServiceAccessRule::kDefaultSddl << 1000u << true << ServiceRight::QueryConfig << true;
    QTest::newRow("default: nobody config")
        << ServiceAccessRule::kDefaultSddl << 65534u << false << ServiceRight::QueryConfig << false;
    QTest::newRow("every user: nobody") << "D:(A;;RP;;;WD)" << 65534u << false << ServiceRight::Start << true;
    // The denial for WD stands before the grant and also covers uid 0, so even root is refused.
    // The next row has the two entries in the opposite order, and the grant wins.
    QTest::newRow("deny first wins") << "D:(D;;RP;;;WD)(A;;GA;;;WD)" << 0u << false << ServiceRight::Start
                                     << false;
    QTest::newRow("deny after grant")
        << "D:(A;;GA;;;WD)(D;;RP;;;WD)" << 1000u << true << ServiceRight::Start << true;
    // The denial for IU does not apply to a caller who is not interactive, so the search goes on
    // to the WD entry and grants the start.
    QTest::newRow("interactive deny skips others")
        << "D:(D;;RP;;;IU)(A;;RP;;;WD)" << 65534u << false << ServiceRight::Start << true;
}

void TestServiceAccessRule::allows()
{
    QFETCH(QString, sddl);
    QFETCH(uint, uid);
    QFETCH(bool, interactive);
    QFETCH(quint32, wanted);
    QFETCH(bool, allowed);
    ServiceAccessRule rule;
    QVERIFY(rule.parse(sddl));
    QCOMPARE(rule.allows(uid, interactive, wanted), allowed);
}

QTEST_GUILESS_MAIN(TestServiceAccessRule)
#include "test-service-access-rule.moc"
