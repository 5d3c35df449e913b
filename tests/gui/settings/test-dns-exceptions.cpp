// The kill switch's DNS exceptions: the validator's own IPv4 rule at every
// writer, removal of every copy, the file and text imports, the export, and
// the list in the merged profile whatever the kill switch says.
#include "common/interface-config.h"
#include "gui/settings/dns-exceptions.h"
#include "gui/settings/list-menu.h"
#include "tests/gui/settings/settings-store.h"

#include <QFile>
#include <QTest>

using Added = DnsExceptions::Added;
using Outcome = DnsExceptions::Import::Outcome;

Q_DECLARE_METATYPE(DnsExceptions::Added)

class TestDnsExceptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void add_data();
    void add();
    void acceptedIsNeverRefusedAtConnect();
    void removeTakesEveryCopy();
    void importFixture_data();
    void importFixture();
    void importWithoutAddresses();
    void exportImportRoundTrip();
    void bridgeText();
    void mergedEvenWithKillSwitchOff();
    void menuAndTexts();

private:
    QTemporaryDir root;
};

void TestDnsExceptions::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestDnsExceptions::init()
{
    SettingsTest::emptyStore({{"killSwitchDnsExceptions", QStringList{"9.9.9.9"}}});
}

void TestDnsExceptions::add_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Added>("added");
    QTest::addColumn<QStringList>("stored");

    const QStringList before{"9.9.9.9"};
    QTest::newRow("new, trimmed") << " 1.1.1.1\t" << Added::Appended << QStringList{"9.9.9.9", "1.1.1.1"};
    // The trailing blank is removed before the list is searched, so this counts as a duplicate and
    // not as a new entry.
    QTest::newRow("listed") << "9.9.9.9 " << Added::AlreadyListed << before;
    // Nothing typed has its own result, so a caller can tell it from a wrong address.
    QTest::newRow("blank") << "  " << Added::Blank << before;
    QTest::newRow("IPv6") << "2001:db8::53" << Added::Refused << before;
    QTest::newRow("host name") << "dns.example" << Added::Refused << before;
    QTest::newRow("three parts") << "1.1.1" << Added::Refused << before;
    QTest::newRow("part over 255") << "1.1.1.256" << Added::Refused << before;
    // The list holds single addresses; a network is refused even though the part before the slash
    // is valid.
    QTest::newRow("with a prefix") << "1.1.1.0/24" << Added::Refused << before;
    // A plain number conversion would read "+1" as 1, so the rule can't rest on converting the
    // parts.
    QTest::newRow("sign") << "+1.1.1.1" << Added::Refused << before;
    // Some address parsers, inet_aton among them, accept hexadecimal parts; this rule must not.
    QTest::newRow("hex") << "0x1.1.1.1" << Added::Refused << before;
}

void TestDnsExceptions::add()
{
    QFETCH(QString, typed);
    QFETCH(Added, added);
    QFETCH(QStringList, stored);
    QCOMPARE(DnsExceptions::add(typed), added);
    QCOMPARE(DnsExceptions::stored(), stored);
}

void TestDnsExceptions::acceptedIsNeverRefusedAtConnect()
{
    const QStringList typed{"1.1.1.1", "10.0.0.53", "0.0.0.0",  "255.255.255.255", "01.2.3.4",
                            "1.2.3",   "1.2.3.4.5", "1.2.3.-4", "1..2.3",          "256.1.1.1"};
    for (const QString& address : typed) {
        SettingsTest::emptyStore();
        // The store was just emptied, so a valid address can't come back as AlreadyListed and be
        // taken for a refused one.
        const bool accepted = DnsExceptions::add(address) == Added::Appended;
        // The other fields are filled in so that the parser has no other reason to fail and the
        // exception alone decides.
        QJsonObject profile = SettingsTest::merged(QJsonObject{{"privateKey", "k"},
                                                               {"serverPublicKey", "p"},
                                                               {"serverIpv4AddrIn", "192.0.2.1"},
                                                               {"serverPort", 51820},
                                                               {"deviceIpv4Address", "10.8.0.2/32"}});
        if (!accepted) {
            // What another writer could store is still checked at connect.
            QSettings().setValue("killSwitchDnsExceptions", QStringList{address});
            // A refused address never reached the store, so the first merge had no exceptions and
            // would parse. The second merge brings in the text written past add(), which the
            // parser must reject.
            profile = SettingsTest::merged(profile);
        }
        OrvoProto::InterfaceConfig config;
        QString error;
        const bool valid = OrvoProto::parseInterfaceConfig(profile, &config, &error);
        // The message names the address and the parser's error, since the loop would not show
        // which one failed.
        QVERIFY2(valid == accepted, qPrintable(address + ": " + error));
    }
}

void TestDnsExceptions::removeTakesEveryCopy()
{
    // Written with store() because add() would answer AlreadyListed to the second copy.
    DnsExceptions::store({"1.1.1.1", "9.9.9.9", "1.1.1.1"});
    DnsExceptions::remove("1.1.1.1");
    QCOMPARE(DnsExceptions::stored(), QStringList{"9.9.9.9"});
}

void TestDnsExceptions::importFixture_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("add") << false << QStringList{"9.9.9.9", "1.1.1.1", "8.8.8.8"};
    QTest::newRow("replace") << true << QStringList{"1.1.1.1", "9.9.9.9", "8.8.8.8"};
}

void TestDnsExceptions::importFixture()
{
    QFETCH(bool, replace);
    QFETCH(QStringList, stored);
    const DnsExceptions::Import import =
        DnsExceptions::importFile(SettingsTest::dataFile("dns-mixed.json"), replace);
    QCOMPARE(import.outcome, Outcome::Stored);
    // Three in both modes, though adding puts only two new entries in the list: addresses already
    // listed count as taken.
    QCOMPARE(import.taken, 3);
    QCOMPARE(DnsExceptions::stored(), stored);
}

void TestDnsExceptions::importWithoutAddresses()
{
    const QString path = root.filePath("none.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // None of the four is an IPv4 string: a host name, an IPv6 address, a number, and an object
    // whose address is not looked for inside.
    file.write(R"(["dns.example", "2001:db8::53", 8, {"ip": "1.1.1.1"}])");
    file.close();
    // Even with replace set, an import that finds nothing must leave the old list, as the last
    // line checks; otherwise a wrong file would wipe it.
    QCOMPARE(DnsExceptions::importFile(path, true).outcome, Outcome::NothingUsable);
    QCOMPARE(DnsExceptions::importFile(root.filePath("missing.json"), true).outcome, Outcome::Unreadable);
    QCOMPARE(DnsExceptions::stored(), QStringList{"9.9.9.9"});
}

void TestDnsExceptions::exportImportRoundTrip()
{
    DnsExceptions::store({"9.9.9.9", "1.1.1.1"});
    const QString path = root.filePath("orvo_killswitch_exceptions");
    QString error;
    QVERIFY2(DnsExceptions::exportFile(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes are compared: a JSON array indented by four spaces, in list order, ending in
    // a newline.
    QCOMPARE(file.readAll(), QByteArray("[\n    \"9.9.9.9\",\n    \"1.1.1.1\"\n]\n"));
    // Each address in the file is already listed, yet the outcome is still Stored and the list
    // gains no copies.
    QCOMPARE(DnsExceptions::importFile(path, false).outcome, Outcome::Stored);
    QCOMPARE(DnsExceptions::stored(), (QStringList{"9.9.9.9", "1.1.1.1"}));
}

void TestDnsExceptions::bridgeText()
{
    // One good address is enough: the duplicate collapses and the wrong text and the number are
    // skipped without failing the import.
    const QByteArray text = R"(["1.1.1.1", "1.1.1.1", "not an address", 5])";
    QCOMPARE(DnsExceptions::importText(text, true).outcome, Outcome::Stored);
    QCOMPARE(DnsExceptions::stored(), QStringList{"1.1.1.1"});
    // Text that is no JSON gives the same outcome as JSON without addresses, and the list from the
    // import before it survives.
    QCOMPARE(DnsExceptions::importText("not json", true).outcome, Outcome::NothingUsable);
    QCOMPARE(DnsExceptions::stored(), QStringList{"1.1.1.1"});
}

void TestDnsExceptions::mergedEvenWithKillSwitchOff()
{
    QSettings().setValue("killSwitchEnabled", false);
    QCOMPARE(SettingsTest::texts(SettingsTest::merged().value("killSwitchDnsExceptions")),
             QStringList{"9.9.9.9"});
    SettingsTest::emptyStore();
    // With nothing stored the key must still be there as an empty array; a missing key would read
    // as undefined.
    QVERIFY(SettingsTest::merged().value("killSwitchDnsExceptions").isArray());
}

void TestDnsExceptions::menuAndTexts()
{
    const ListMenu menu = ListMenu::dnsExceptions();
    QCOMPARE(menu.width, 300);
    QCOMPARE(menu.height, 176);
    QCOMPARE(menu.items.size(), 3);
    QCOMPARE(menu.items[0].height, 72);
    QCOMPARE(menu.items[2].text, QStringLiteral("Save address list"));
    // None of the entries is marked destructive, so the menu offers no deletion of the whole list.
    for (const ListMenuItem& item : menu.items)
        QVERIFY(!item.destructive);
    QCOMPARE(DnsExceptions::deleteTitle("1.1.1.1"), QStringLiteral("Delete 1.1.1.1?"));
    // The suggested file name has no extension, and the folder passed in comes before it.
    QCOMPARE(DnsExceptions::saveDialog("/d").path, QStringLiteral("/d/orvo_killswitch_exceptions"));
    // Left at 1 when the case ends; emptyStore() in init() sets it back to 0 for whatever runs
    // next.
    uiRussian = 1;
    QCOMPARE(DnsExceptions::invalidText(), QStringLiteral("Введите корректный IPv4-адрес"));
    QCOMPARE(DnsExceptions::noValidText(), QStringLiteral("В файле нет корректных IPv4-адресов"));
    QCOMPARE(DnsExceptions::deleteTitle("1.1.1.1"), QStringLiteral("Удалить 1.1.1.1?"));
}

QTEST_GUILESS_MAIN(TestDnsExceptions)
#include "test-dns-exceptions.moc"
