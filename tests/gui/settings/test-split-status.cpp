// The home page's split status line and the split sheet's rows.
#include "gui/settings/split-status.h"
#include "tests/gui/settings/settings-store.h"

#include <QTest>

// Feeds the stored settings and an apps flag to SplitStatus and checks the texts that come back,
// first row by row in English, then in Russian together with the lock.
class TestSplitStatus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void statusLine_data();
    void statusLine();
    void russian();

private:
    QTemporaryDir root;
};

void TestSplitStatus::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestSplitStatus::statusLine_data()
{
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<bool>("apps");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("sitesRow");
    QTest::addColumn<QString>("appsRow");

    QTest::newRow("all off") << QVariantMap() << false << "Split tunneling off"
                             << "Disabled"
                             << "Disabled";
    // Geo routing alone turns the status line on while both sheet rows stay Disabled, so the line
    // cannot be worked out from the two rows.
    QTest::newRow("only geo routing")
        << QVariantMap{{"geoRoutingEnabled", true}} << false << "Split tunneling on"
        << "Disabled"
        << "Disabled";
    QTest::newRow("sites") << QVariantMap{{"splitSitesEnabled", true}} << false << "Split tunneling on"
                           << "Enabled"
                           << "Disabled";
    // The apps state comes in as an argument and not from the store: with nothing stored, true is
    // enough for the line and the apps row.
    QTest::newRow("apps, empty list") << QVariantMap() << true << "Split tunneling on"
                                      << "Disabled"
                                      << "Enabled";
}

void TestSplitStatus::statusLine()
{
    QFETCH(QVariantMap, store);
    QFETCH(bool, apps);
    QFETCH(QString, line);
    QFETCH(QString, sitesRow);
    QFETCH(QString, appsRow);
    SettingsTest::emptyStore(store);
    QCOMPARE(SplitStatus::statusText(apps), line);
    const SplitStatus::Sheet sheet = SplitStatus::sheet(apps);
    QCOMPARE(sheet.sitesSubtitle, sitesRow);
    QCOMPARE(sheet.appsSubtitle, appsRow);
    QCOMPARE(sheet.sitesTitle, QStringLiteral("Site-based split tunneling"));
    QCOMPARE(sheet.appsTitle, QStringLiteral("App-based split tunneling"));
    // Working out the texts must not write settings: afterwards the store holds just the keys this
    // row put in, none for "all off".
    QCOMPARE(SettingsTest::storedKeys(), QStringList(store.keys()));
}

void TestSplitStatus::russian()
{
    SettingsTest::emptyStore({{"splitSitesEnabled", true}});
    // Set after emptyStore here and again below, so the Russian checks do not depend on what that
    // call does to the language.
    uiRussian = 1;
    QCOMPARE(SplitStatus::statusText(false), QStringLiteral("Раздельное туннелирование включено"));
    QCOMPARE(SplitStatus::sheet(false).sitesSubtitle, QStringLiteral("Включено"));
    QVERIFY(SplitStatus::locked(true));
    QVERIFY(!SplitStatus::locked(false));
    QCOMPARE(SplitStatus::lockedText(),
             QStringLiteral("Невозможно изменить настройки раздельного туннелирования во "
                            "время активного соединения"));
    SettingsTest::emptyStore();
    uiRussian = 1;
    QCOMPARE(SplitStatus::statusText(false), QStringLiteral("Раздельное туннелирование выключено"));
}

// The texts need no widgets, so a QCoreApplication is enough and no display is required.
QTEST_GUILESS_MAIN(TestSplitStatus)
#include "test-split-status.moc"
