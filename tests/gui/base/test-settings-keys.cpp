#include "gui/base/settings-keys.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

using namespace OrvoSettings;

class TestSettingsKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { QSettings().clear(); }
    void emptyStore_data();
    void emptyStore();
    void tableHasNoOtherKeys();
    void backupKeyList();
    void derivedDefaults_data();
    void derivedDefaults();
    void storedValuesConvert_data();
    void storedValuesConvert();
    void appSplitAtStart_data();
    void appSplitAtStart();
    void keyFamilies();
    void storeIsTheDefaultFile();

private:
    QTemporaryDir root;
};

void TestSettingsKeys::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(kOrganizationName);
    QCoreApplication::setApplicationName(kApplicationName);
}

void TestSettingsKeys::emptyStore_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    const QStringList none;
    const QList<QPair<const char*, QVariant>> rows = {
        {"autoConnect", false},
        {"autoLaunch", false},
        {"clusterVariant", 4},
        {"dnsOverrideEnabled", true},
        {"dnsPrimary", QString()},
        {"dnsSecondary", QString()},
        {"failoverEnabled", false},
        {"fragmentEnabled", false},
        {"geoCategories", QStringList{"ru"}},
        {"geoRoutingEnabled", false},
        {"killSwitchDnsExceptions", none},
        {"killSwitchEnabled", true},
        {"lang", QStringLiteral("en")},
        {"lastConfig", QString()},
        {"logEnableDate", QDateTime()},
        {"loggingEnabled", false},
        {"newsRead", none},
        {"notifyState", true},
        {"proxyOnly", false},
        {"serverList", none},
        {"shareClients", none},
        {"simpleMode", true},
        {"splitApps", none},
        {"splitAppsEnabled", false},
        {"splitAppsMode", 1},
        {"splitMode", 0},
        {"splitSites", none},
        {"splitSitesDirect", none},
        {"splitSitesVpn", none},
        {"splitSitesEnabled", false},
        {"splitSitesMode", 1},
        {"startMinimized", false},
        {"strictKillSwitchEnabled", false},
        {"subscriptionAutoUpdate", false},
        {"theme", QStringLiteral("dark")},
        {"updateCheck", false},
        {"updateUrl", QString::fromLatin1(kPrimaryUpdateEndpoint)},
    };
    for (const auto& [key, value] : rows)
        QTest::newRow(key) << QString::fromLatin1(key) << value;
}

void TestSettingsKeys::emptyStore()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QVariant got = readSetting(key);
    QCOMPARE(got.metaType(), value.metaType());
    QCOMPARE(got, value);
}

void TestSettingsKeys::tableHasNoOtherKeys()
{
    QStringList keys;
    for (const KeyInfo& info : keyTable())
        keys << info.key;
    QCOMPARE(keys.size(), 41);
    QCOMPARE(keys.removeDuplicates(), 0);
    for (const char* grouped : {"healthBaseline", "lastConnected/", "mgmtHostKey/", "shareClient/"})
        QVERIFY2(keys.contains(QString::fromLatin1(grouped)), grouped);
}

void TestSettingsKeys::backupKeyList()
{
    const QStringList expected = {"theme",
                                  "autoConnect",
                                  "clusterVariant",
                                  "simpleMode",
                                  "loggingEnabled",
                                  "splitApps",
                                  "splitAppsEnabled",
                                  "splitAppsMode",
                                  "startMinimized",
                                  "dnsOverrideEnabled",
                                  "dnsPrimary",
                                  "dnsSecondary",
                                  "splitSitesEnabled",
                                  "splitSitesMode",
                                  "splitSitesVpn",
                                  "splitSitesDirect",
                                  "splitSites",
                                  "killSwitchEnabled",
                                  "strictKillSwitchEnabled",
                                  "killSwitchDnsExceptions",
                                  "updateCheck",
                                  "notifyState",
                                  "autoLaunch",
                                  "lang",
                                  "geoRoutingEnabled",
                                  "geoCategories"};
    QCOMPARE(backupKeys(), expected);
    for (const QString& key : expected)
        QVERIFY2(findKey(key), qPrintable(key));
}

// Stored keys first, then the default that the stored keys give.
void TestSettingsKeys::derivedDefaults_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("simple mode off by key")
        << QVariantMap{{"simpleMode", false}} << "simpleMode" << QVariant(false);
    QTest::newRow("simple mode off with servers")
        << QVariantMap{{"serverList", QStringList{"/a.conf"}}} << "simpleMode" << QVariant(false);
    QTest::newRow("simple mode key beats servers")
        << QVariantMap{{"simpleMode", true}, {"serverList", QStringList{"/a.conf"}}} << "simpleMode"
        << QVariant(true);
    QTest::newRow("splitMode 1 enables")
        << QVariantMap{{"splitMode", 1}} << "splitAppsEnabled" << QVariant(true);
    QTest::newRow("splitMode 1 mode") << QVariantMap{{"splitMode", 1}} << "splitAppsMode" << QVariant(1);
    QTest::newRow("splitMode 2 enables")
        << QVariantMap{{"splitMode", 2}} << "splitAppsEnabled" << QVariant(true);
    QTest::newRow("splitMode 2 mode") << QVariantMap{{"splitMode", 2}} << "splitAppsMode" << QVariant(2);
    QTest::newRow("stored enabled wins") << QVariantMap{{"splitMode", 2}, {"splitAppsEnabled", false}}
                                         << "splitAppsEnabled" << QVariant(false);
    QTest::newRow("stored mode wins")
        << QVariantMap{{"splitMode", 2}, {"splitAppsMode", 1}} << "splitAppsMode" << QVariant(1);
    QTest::newRow("empty geo list reads ru")
        << QVariantMap{{"geoCategories", QStringList()}} << "geoCategories" << QVariant(QStringList{"ru"});
    QTest::newRow("geo list kept") << QVariantMap{{"geoCategories", QStringList{"ir", "cn"}}}
                                   << "geoCategories" << QVariant(QStringList{"ir", "cn"});
}

void TestSettingsKeys::derivedDefaults()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        QSettings settings;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QCOMPARE(readSetting(key), value);
}

// What the window starts with: the newer keys, falling back on the legacy one.
void TestSettingsKeys::appSplitAtStart_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("mode");
    QTest::newRow("nothing stored") << QVariantMap{} << false << 1;
    QTest::newRow("splitMode 1 alone") << QVariantMap{{"splitMode", 1}} << true << 1;
    QTest::newRow("splitMode 2 alone") << QVariantMap{{"splitMode", 2}} << true << 2;
    QTest::newRow("splitAppsEnabled false wins")
        << QVariantMap{{"splitMode", 2}, {"splitAppsEnabled", false}} << false << 2;
    QTest::newRow("splitAppsMode 7 reads as 1")
        << QVariantMap{{"splitMode", 2}, {"splitAppsMode", 7}} << true << 1;
    QTest::newRow("splitAppsMode 2 without splitMode")
        << QVariantMap{{"splitAppsEnabled", true}, {"splitAppsMode", 2}} << true << 2;
}

void TestSettingsKeys::appSplitAtStart()
{
    QFETCH(QVariantMap, stored);
    {
        QSettings settings;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.setValue(QStringLiteral("splitApps"), QStringList{"a.exe", "b.exe"});
    }
    const AppSplitSettings split = appSplitSettings();
    QTEST(split.enabled, "enabled");
    QTEST(split.mode, "mode");
    QCOMPARE(split.apps, (QStringList{"a.exe", "b.exe"}));
    // The legacy key is only read.
    QCOMPARE(QSettings().contains(QStringLiteral("splitMode")), stored.contains(QStringLiteral("splitMode")));
}

void TestSettingsKeys::storedValuesConvert_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text in an int key") << "clusterVariant" << QVariant("abc") << QVariant(0);
    QTest::newRow("number text in an int key") << "clusterVariant" << QVariant("7") << QVariant(7);
    QTest::newRow("bool text") << "killSwitchEnabled" << QVariant("false") << QVariant(false);
    QTest::newRow("one text in a list key")
        << "splitApps" << QVariant("a.exe") << QVariant(QStringList{"a.exe"});
    QTest::newRow("empty text") << "lang" << QVariant("") << QVariant(QString());
}

void TestSettingsKeys::storedValuesConvert()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, value);
    QSettings().setValue(key, stored);
    QCOMPARE(readSetting(key), value);
}

void TestSettingsKeys::keyFamilies()
{
    const KeyInfo* connected = findKey(QStringLiteral("lastConnected//home/u/a.conf"));
    QVERIFY(connected);
    QCOMPARE(connected->type, KeyType::Int);
    QVERIFY(findKey(QStringLiteral("mgmtHostKey/192.0.2.1")));
    QVERIFY(findKey(QStringLiteral("shareClient/alice/name")));
    QVERIFY(!findKey(QStringLiteral("lastConnected/")));
    QVERIFY(!findKey(QStringLiteral("noSuchKey")));
    QVERIFY(!readSetting(QStringLiteral("lastConnected//a.conf")).isValid());
    QSettings().setValue(QStringLiteral("lastConnected//a.conf"), QStringLiteral("1700000000"));
    QCOMPARE(readSetting(QStringLiteral("lastConnected//a.conf")), QVariant(1700000000));
}

void TestSettingsKeys::storeIsTheDefaultFile()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("theme"), QStringLiteral("light"));
        settings.sync();
        QCOMPARE(QFileInfo(settings.fileName()).absoluteFilePath(),
                 QFileInfo(root.filePath("config/ORVO/orvo-gui.conf")).absoluteFilePath());
    }
    QVERIFY(QFileInfo::exists(root.filePath("config/ORVO/orvo-gui.conf")));
    QCOMPARE(readSetting(QStringLiteral("theme")), QVariant(QStringLiteral("light")));
}

QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "test-settings-keys.moc"
