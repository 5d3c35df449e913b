/*
 * Checks how settings are read back: readSetting() must give each plain key the type its table
 * entry declares, whatever the store holds. initTestCase() points the user folders at a temporary
 * directory and sets the names a default QSettings uses; init() then empties that store before
 * each test and data row. Tests write through plain QSettings and read through readSetting() or
 * appSplitSettings(), so writer and reader meet in the store. The rest compares keyTable(),
 * findKey() and backupKeys() with fixed expectations.
 */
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
    void everyKeyFromAnEmptyStore();
    void everyKeyFromWrongTypes_data();
    void everyKeyFromWrongTypes();
    void firstStartDefaults_data();
    void firstStartDefaults();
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

// The folders are redirected before the first QSettings exists; in the other order init() could
// clear the settings of the user running the tests. A failed QVERIFY here makes Qt Test leave out
// the test functions.
void TestSettingsKeys::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(kOrganizationName);
    QCoreApplication::setApplicationName(kApplicationName);
}

// The type every read of a key gives, whatever the store holds.
QMetaType metaTypeOf(KeyType type)
{
    switch (type) {
    case KeyType::Bool:
        return QMetaType::fromType<bool>();
    case KeyType::Int:
        return QMetaType::fromType<int>();
    case KeyType::Text:
        return QMetaType::fromType<QString>();
    case KeyType::TextList:
        return QMetaType::fromType<QStringList>();
    case KeyType::DateTime:
        return QMetaType::fromType<QDateTime>();
    case KeyType::Group:
        break;
    }
    return QMetaType();
}

// The plain keys of the table (no groups, no per-item families).
QList<KeyInfo> plainKeys()
{
    QList<KeyInfo> keys;
    for (const KeyInfo& info : keyTable()) {
        // A trailing slash marks the prefix of a per-item family such as lastConnected/, which has
        // no value to read by itself.
        if (info.type != KeyType::Group && !info.key.endsWith(QLatin1Char('/'))) keys.append(info);
    }
    return keys;
}

void TestSettingsKeys::everyKeyFromAnEmptyStore()
{
    for (const KeyInfo& info : plainKeys()) {
        const QVariant got = readSetting(info.key);
        // The type needs its own check: QVariant equality promotes between numeric types, so a
        // bool true would equal an int 1.
        QVERIFY2(got.metaType() == metaTypeOf(info.type), qPrintable(info.key));
        // Entries flagged computed are checked for type only, as the table's fallback need not be
        // what they give. derivedDefaults() tests defaults that depend on other stored keys.
        if (!info.computed) QVERIFY2(got == info.fallback, qPrintable(info.key));
    }
}

void TestSettingsKeys::everyKeyFromWrongTypes_data()
{
    // Each row is a single value stored under every plain key at once. A row fits some types and
    // not others: 42 is right for an Int key and wrong for a DateTime key.
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}});
    QTest::newRow("list") << QVariant(QStringList{"a", "b"});
    QTest::newRow("number") << QVariant(42);
    QTest::newRow("date") << QVariant(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    QTest::newRow("garbage text") << QVariant(QStringLiteral("\x01no value\xff"));
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and be empty.
    QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3));
}

// A store written by hand or by an older build: every key still reads as its type.
void TestSettingsKeys::everyKeyFromWrongTypes()
{
    QFETCH(QVariant, stored);
    {
        QSettings settings;
        for (const KeyInfo& info : plainKeys())
            settings.setValue(info.key, stored);
    }
    for (const KeyInfo& info : plainKeys()) {
        const QVariant got = readSetting(info.key);
        QVERIFY2(got.metaType() == metaTypeOf(info.type), qPrintable(info.key));
    }
}

// What a first start shows.
void TestSettingsKeys::firstStartDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("kill switch on") << "killSwitchEnabled" << QVariant(true);
    QTest::newRow("simple mode") << "simpleMode" << QVariant(true);
    QTest::newRow("dark theme") << "theme" << QVariant(QStringLiteral("dark"));
    QTest::newRow("English") << "lang" << QVariant(QStringLiteral("en"));
    QTest::newRow("update address") << "updateUrl" << QVariant(QString::fromLatin1(kPrimaryUpdateEndpoint));
    QTest::newRow("geo list") << "geoCategories" << QVariant(QStringList{"ru"});
}

void TestSettingsKeys::firstStartDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QCOMPARE(readSetting(key), value);
}

void TestSettingsKeys::tableHasNoOtherKeys()
{
    QStringList keys;
    for (const KeyInfo& info : keyTable())
        keys << info.key;
    // Counts groups and family prefixes too, so adding or removing an entry means changing this
    // number. Compared before removeDuplicates(), which changes the list.
    QCOMPARE(keys.size(), 41);
    QCOMPARE(keys.removeDuplicates(), 0);
    for (const char* grouped : {"healthBaseline", "lastConnected/", "mgmtHostKey/", "shareClient/"})
        QVERIFY2(keys.contains(QString::fromLatin1(grouped)), grouped);
}

void TestSettingsKeys::backupKeyList()
{
    // List equality includes order, so moving a key in backupKeys() fails as well as adding one.
    // The keys splitMode, serverList and updateUrl are not on the list.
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
    // A first start gives true for simpleMode; one stored server is enough to turn that default to
    // false. The next row shows that a stored simpleMode outranks the servers.
    QTest::newRow("simple mode off with servers")
        << QVariantMap{{"serverList", QStringList{"/a.conf"}}} << "simpleMode" << QVariant(false);
    QTest::newRow("simple mode key beats servers")
        << QVariantMap{{"simpleMode", true}, {"serverList", QStringList{"/a.conf"}}} << "simpleMode"
        << QVariant(true);
    // splitMode carries two answers in one number: 1 reads as enabled with mode 1, and 2 as
    // enabled with mode 2. A stored splitAppsEnabled or splitAppsMode replaces only its own half.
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
    // An empty stored list counts as no choice and gives the same default as a missing key.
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
    // Enabled comes from the newer key and mode from splitMode: the two fall back separately.
    QTest::newRow("splitAppsEnabled false wins")
        << QVariantMap{{"splitMode", 2}, {"splitAppsEnabled", false}} << false << 2;
    // A stored mode out of range becomes 1 and does not fall back on splitMode, which would give 2
    // here. splitMode still supplies the enabled flag.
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
    // The default of this key is true, so false proves that the stored text was converted and not
    // passed over.
    QTest::newRow("bool text") << "killSwitchEnabled" << QVariant("false") << QVariant(false);
    // QSettings writes a one-item list to an INI-style file as plain text, so a lone text has to
    // read as a list of one.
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
    // The item name follows the family prefix. Here it is a path with its own leading slash, hence
    // the two slashes.
    const KeyInfo* connected = findKey(QStringLiteral("lastConnected//home/u/a.conf"));
    QVERIFY(connected);
    QCOMPARE(connected->type, KeyType::Int);
    QVERIFY(findKey(QStringLiteral("mgmtHostKey/192.0.2.1")));
    QVERIFY(findKey(QStringLiteral("shareClient/alice/name")));
    QVERIFY(!findKey(QStringLiteral("lastConnected/")));
    QVERIFY(!findKey(QStringLiteral("noSuchKey")));
    QVERIFY(!readSetting(QStringLiteral("lastConnected//a.conf")).isValid());
    QSettings().setValue(QStringLiteral("lastConnected//a.conf"), QStringLiteral("1700000000"));
    // The text is converted to the family's Int type; 1700000000 fits, as a 32-bit int ends at
    // 2147483647.
    QCOMPARE(readSetting(QStringLiteral("lastConnected//a.conf")), QVariant(1700000000));
}

void TestSettingsKeys::storeIsTheDefaultFile()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("theme"), QStringLiteral("light"));
        settings.sync();
        // Folder and file name come from the organization and application names. Changing either
        // constant would make an installed program look for its settings elsewhere, and fails
        // here.
        QCOMPARE(QFileInfo(settings.fileName()).absoluteFilePath(),
                 QFileInfo(root.filePath("config/ORVO/orvo-gui.conf")).absoluteFilePath());
    }
    QVERIFY(QFileInfo::exists(root.filePath("config/ORVO/orvo-gui.conf")));
    QCOMPARE(readSetting(QStringLiteral("theme")), QVariant(QStringLiteral("light")));
}

// A QCoreApplication is enough, as nothing here needs a window. The moc include has to stay
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "test-settings-keys.moc"
