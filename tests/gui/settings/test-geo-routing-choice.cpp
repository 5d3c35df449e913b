// Geo routing's switches: what they show with nothing stored, the category
// list as stored, and the merged profile's direct categories.
#include "gui/settings/geo-routing-choice.h"
#include "tests/gui/settings/settings-store.h"

#include <QTest>

// Both switches work through the one stored category list, so the order of the calls within a test
// matters; between tests init() clears it.
class TestGeoRoutingChoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstVisitShowsRussiaAndWritesNothing();
    void categoriesAsStored();
    void mergedProfile_data();
    void mergedProfile();

private:
    QTemporaryDir root;
};

void TestGeoRoutingChoice::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestGeoRoutingChoice::init()
{
    SettingsTest::emptyStore();
}

void TestGeoRoutingChoice::firstVisitShowsRussiaAndWritesNothing()
{
    const GeoRoutingChoice::View view = GeoRoutingChoice::view();
    // The view can show Russia as on although no category is stored and routing itself is off.
    QVERIFY(!view.enabled);
    QVERIFY(view.ru);
    QVERIFY(!view.cn);
    QVERIFY(SettingsTest::storedKeys().isEmpty());
}

void TestGeoRoutingChoice::categoriesAsStored()
{
    // China on while nothing is stored: Russia was shown only by default.
    QCOMPARE(GeoRoutingChoice::setCategory("cn", true), QStringList{"cn"});
    // Storing "cn" alone ends the default, so Russia goes off without having been switched off.
    QVERIFY(!GeoRoutingChoice::view().ru);
    // A newly switched category goes to the end of the list. Switching "ru" off and on again
    // therefore gives cn, ru and not ru, cn.
    QCOMPARE(GeoRoutingChoice::setCategory("ru", true), (QStringList{"cn", "ru"}));
    QCOMPARE(GeoRoutingChoice::setCategory("ru", false), QStringList{"cn"});
    QCOMPARE(GeoRoutingChoice::setCategory("ru", true), (QStringList{"cn", "ru"}));
    // Switching on a category already in the list adds no duplicate.
    QCOMPARE(GeoRoutingChoice::setCategory("ru", true), (QStringList{"cn", "ru"}));
    // Both off stores an empty list, which counts as Russia again.
    GeoRoutingChoice::setCategory("cn", false);
    QCOMPARE(GeoRoutingChoice::setCategory("ru", false), QStringList());
    QVERIFY(GeoRoutingChoice::view().ru);
    QCOMPARE(GeoRoutingChoice::categories().size(), 2);
    QCOMPARE(GeoRoutingChoice::categories()[1].subtitle, QStringLiteral("geoip:cn — direct without VPN"));
}

void TestGeoRoutingChoice::mergedProfile_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("sent");
    // Off sends no category even though "cn" is stored.
    QTest::newRow("off") << false << QStringList{"cn"} << QStringList();
    // On with an empty list sends "ru", the same default that the view shows.
    QTest::newRow("on, nothing stored") << true << QStringList() << QStringList{"ru"};
    QTest::newRow("on, stored order") << true << QStringList{"cn", "ru"} << QStringList{"cn", "ru"};
}

void TestGeoRoutingChoice::mergedProfile()
{
    QFETCH(bool, enabled);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, sent);
    GeoRoutingChoice::setEnabled(enabled);
    // The list is built through setCategory() in the row's order, so the last row also proves that
    // the merge keeps that order and does not sort.
    for (const QString& code : stored)
        GeoRoutingChoice::setCategory(code, true);
    const QJsonValue categories = SettingsTest::merged().value("geoDirectCategories");
    // Checked apart from the contents, because the key has to hold an array in the "off" row too,
    // where it is empty.
    QVERIFY(categories.isArray());
    QCOMPARE(SettingsTest::texts(categories), sent);
}

QTEST_GUILESS_MAIN(TestGeoRoutingChoice)
#include "test-geo-routing-choice.moc"
