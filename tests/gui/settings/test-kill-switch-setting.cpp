// The kill switch for the next connection: its look per tunnel state, the
// lock while a tunnel is up, the one style, and what the merge sends.
#include "gui/settings/kill-switch-setting.h"
#include "tests/gui/settings/settings-store.h"

#include <QTest>

// The tunnel state is passed into view() and toggle() as an argument, so both states can be tested
// without a connection; what remains between calls is the store, which init() empties.
class TestKillSwitchSetting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void view_data();
    void view();
    void changeWhileDown();
    void changeWhileUpReverts();
    void softStyle();
    void mergedProfile();
    void russianTexts();

private:
    QTemporaryDir root;
};

void TestKillSwitchSetting::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestKillSwitchSetting::init()
{
    SettingsTest::emptyStore();
}

void TestKillSwitchSetting::view_data()
{
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("switchEnabled");
    QTest::addColumn<bool>("softEnabled");

    const QVariantMap off{{"killSwitchEnabled", false}};
    QTest::newRow("nothing stored, down") << QVariantMap{} << false << true << true << true;
    // The soft style row needs two things at once: the switch on and the tunnel down. Here the
    // switch is off, so the row is disabled while the switch itself can still be used.
    QTest::newRow("off, down") << off << false << false << true << false;
    // With nothing stored the switch shows as on. A tunnel that is up disables both controls but
    // leaves the shown value alone.
    QTest::newRow("nothing stored, up") << QVariantMap{} << true << true << false << false;
    QTest::newRow("off, up") << off << true << false << false << false;
}

void TestKillSwitchSetting::view()
{
    QFETCH(QVariantMap, store);
    QFETCH(bool, tunnelUp);
    QFETCH(bool, on);
    QFETCH(bool, switchEnabled);
    QFETCH(bool, softEnabled);
    SettingsTest::emptyStore(store);
    // Taken after seeding, so that the comparison at the end would reveal a key that view() adds
    // or removes.
    const QStringList keys = SettingsTest::storedKeys();
    const KillSwitchSetting::View v = KillSwitchSetting::view(tunnelUp);
    QCOMPARE(v.on, on);
    QCOMPARE(v.switchEnabled, switchEnabled);
    QCOMPARE(v.softRowEnabled, softEnabled);
    // A refresh, also the first one after a connected status, never writes.
    QCOMPARE(SettingsTest::storedKeys(), keys);
}

void TestKillSwitchSetting::changeWhileDown()
{
    // The first argument is the wanted state and the second tells whether the tunnel is up.
    const KillSwitchSetting::Change change = KillSwitchSetting::toggle(false, false);
    QVERIFY(!change.revert);
    QVERIFY(change.toast.isEmpty());
    QCOMPARE(change.bootLine, QStringLiteral("KS toggle onChanged 0 tunnelUp 0"));
    QCOMPARE(QSettings().value("killSwitchEnabled").toBool(), false);
    // A missing key would also read as false in the check above. This one tells the two apart,
    // since nothing stored shows as on and would leave the soft row enabled.
    QVERIFY(!KillSwitchSetting::view(false).softRowEnabled);
    KillSwitchSetting::toggle(true, false);
    QVERIFY(KillSwitchSetting::view(false).softRowEnabled);
}

void TestKillSwitchSetting::changeWhileUpReverts()
{
    // Both directions are tried: turning the switch on is refused during a connection just as
    // turning it off is.
    for (const bool stored : {true, false}) {
        SettingsTest::emptyStore({{"killSwitchEnabled", stored}});
        const KillSwitchSetting::Change change = KillSwitchSetting::toggle(!stored, true);
        QVERIFY(change.revert);
        QCOMPARE(change.toast,
                 QStringLiteral("KillSwitch settings cannot be changed during an active connection"));
        // The line reports the refused request, not the stored value: stored true means 0 was
        // asked for.
        QCOMPARE(change.bootLine, QStringLiteral("KS toggle onChanged %1 tunnelUp 1").arg(stored ? 0 : 1));
        QCOMPARE(QSettings().value("killSwitchEnabled").toBool(), stored);
        QCOMPARE(SettingsTest::merged().value("killSwitchEnabled").toBool(), stored);
    }
    QCOMPARE(KillSwitchSetting::rowClickLine(false), QStringLiteral("KS row click, toggle live 0"));
}

void TestKillSwitchSetting::softStyle()
{
    KillSwitchSetting::chooseSoft();
    QSettings settings;
    // Reading a missing key gives false as well, so its presence is checked first.
    QVERIFY(settings.contains("strictKillSwitchEnabled"));
    QCOMPARE(settings.value("strictKillSwitchEnabled").toBool(), false);
    // The style never reaches the profile.
    QVERIFY(!SettingsTest::merged().contains("strictKillSwitchEnabled"));
}

void TestKillSwitchSetting::mergedProfile()
{
    // The default is sent as an explicit true; the key is not left out of the profile.
    QCOMPARE(SettingsTest::merged().value("killSwitchEnabled"), QJsonValue(true));
    KillSwitchSetting::toggle(false, false);
    QCOMPARE(SettingsTest::merged().value("killSwitchEnabled"), QJsonValue(false));
}

void TestKillSwitchSetting::russianTexts()
{
    uiRussian = 1;
    // The toast is filled only when a change is refused, hence the tunnel is given as up.
    QCOMPARE(KillSwitchSetting::toggle(true, true).toast,
             QStringLiteral("Настройки KillSwitch нельзя изменить во время активного подключения"));
    QCOMPARE(KillSwitchSetting::exceptionsTitle(), QStringLiteral("Исключения DNS"));
}

QTEST_GUILESS_MAIN(TestKillSwitchSetting)
#include "test-kill-switch-setting.moc"
