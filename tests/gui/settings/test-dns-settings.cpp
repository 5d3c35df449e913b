// The DNS page's fields and Save, and how the saved servers reach the merged
// profile under the hub's DNS switch.
#include "gui/settings/dns-settings.h"
#include "tests/gui/settings/settings-store.h"

#include <QTest>

// The private slots run in declared order, with init() before each test and each data row, so
// every case starts from an emptied store inside the temporary root and none may lean on what
// another saved.
class TestDnsSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstStartShowsDefaultsAndSendsNone();
    void saveStoresTrimmed();
    void restoreDefaultsStoresNothing();
    void mergedProfile_data();
    void mergedProfile();

private:
    // QTemporaryDir deletes its folder when destroyed, so it is a member and lasts for the whole
    // run.
    QTemporaryDir root;
};

void TestDnsSettings::initTestCase()
{
    // A failure here keeps Qt Test from running the test functions, so none of them works on a
    // store that was not redirected.
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestDnsSettings::init()
{
    SettingsTest::emptyStore();
}

void TestDnsSettings::firstStartShowsDefaultsAndSendsNone()
{
    const DnsSettings::Fields fields = DnsSettings::initialFields();
    QCOMPARE(fields.primary, QStringLiteral("1.1.1.1"));
    QCOMPARE(fields.secondary, QStringLiteral("1.0.0.1"));
    const QJsonObject own{{"primaryDnsServer", "10.8.0.1"}};
    const QJsonObject profile = SettingsTest::merged(own);
    QCOMPARE(profile.value("primaryDnsServer").toString(), QStringLiteral("10.8.0.1"));
    QVERIFY(!profile.contains("secondaryDnsServer"));
    QVERIFY(SettingsTest::storedKeys().isEmpty());
}

void TestDnsSettings::saveStoresTrimmed()
{
    DnsSettings::save({"  9.9.9.9 ", "\t149.112.112.112"});
    QSettings settings;
    QCOMPARE(settings.value("dnsPrimary").toString(), QStringLiteral("9.9.9.9"));
    QCOMPARE(settings.value("dnsSecondary").toString(), QStringLiteral("149.112.112.112"));
    // The page then shows what is stored, empty texts included.
    DnsSettings::save({"", " "});
    QCOMPARE(DnsSettings::initialFields().primary, QString());
    QCOMPARE(DnsSettings::initialFields().secondary, QString());
    QVERIFY(settings.contains("dnsSecondary"));
    QCOMPARE(DnsSettings::savedText(), QStringLiteral("Settings saved"));
}

void TestDnsSettings::restoreDefaultsStoresNothing()
{
    const DnsSettings::Fields fields = DnsSettings::defaults();
    QCOMPARE(fields.primary, QStringLiteral("1.1.1.1"));
    QCOMPARE(fields.secondary, QStringLiteral("1.0.0.1"));
    QVERIFY(SettingsTest::storedKeys().isEmpty());
}

void TestDnsSettings::mergedProfile_data()
{
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");

    QTest::newRow("saved") << QVariantMap() << "9.9.9.9"
                           << "149.112.112.112";
    QTest::newRow("switch off keeps the profile's")
        << QVariantMap{{"dnsOverrideEnabled", false}} << "10.8.0.1"
        << "10.8.0.2";
}

void TestDnsSettings::mergedProfile()
{
    QFETCH(QVariantMap, store);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    // Seeding comes before save(), because emptying the store afterwards would wipe the servers
    // just saved.
    SettingsTest::emptyStore(store);
    DnsSettings::save({" 9.9.9.9 ", "149.112.112.112 "});
    const QJsonObject own{{"primaryDnsServer", "10.8.0.1"}, {"secondaryDnsServer", "10.8.0.2"}};
    const QJsonObject profile = SettingsTest::merged(own);
    QCOMPARE(profile.value("primaryDnsServer").toString(), primary);
    QCOMPARE(profile.value("secondaryDnsServer").toString(), secondary);

    // Cleared fields leave the server's own servers in place.
    DnsSettings::save({"", ""});
    QCOMPARE(SettingsTest::merged(own).value("primaryDnsServer").toString(), QStringLiteral("10.8.0.1"));
}

QTEST_GUILESS_MAIN(TestDnsSettings)
#include "test-dns-settings.moc"
