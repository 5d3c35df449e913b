// The connection hub's rows as data, its switches' actions and the SOCKS
// port that the proxy-only row names.
#include "gui/base/page-id.h"
#include "gui/settings/connection-hub.h"
#include "tests/gui/settings/settings-store.h"

#include <QTest>

using OrvoUi::PageId;
using OrvoUi::pageIndex;

namespace {

// Tests the hub as plain data: rows() takes simple mode and the SOCKS port and reads the switches
// from the store, while onSwitch() stores a value and returns what the page has to show. ids()
// reduces rows to their ids, so presence and order are settled in one comparison before a case
// picks rows by index. The switch cases also run the connection merge to see the stored value
// reach the profile. The port cases go the other way, from a merged profile back to the text of a
// row.
QStringList ids(const QList<RowSpec>& rows)
{
    QStringList out;
    for (const RowSpec& row : rows)
        out << row.id;
    return out;
}

} // namespace

class TestConnectionHub : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void rows();
    void simpleModeKeepsTwoRows();
    void switches_data();
    void switches();
    void socksPort_data();
    void socksPort();
    void portOfTheLastMerge();

private:
    // QTemporaryDir deletes its folder when destroyed, so it is a member and lives as long as the
    // cases that use the settings in it.
    QTemporaryDir root;
};

void TestConnectionHub::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestConnectionHub::init()
{
    SettingsTest::emptyStore();
}

void TestConnectionHub::rows()
{
    const QList<RowSpec> rows = ConnectionHub::rows(false, 10808);
    QCOMPARE(ids(rows), (QStringList{"dnsOverrideEnabled", "failoverEnabled", "fragmentEnabled", "proxyOnly",
                                     "dns", "siteSplit", "geo", "health", "appSplit", "killSwitch"}));
    // A fresh store: only the DNS switch is on.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(rows[i].trailing, RowSpec::Trailing::Switch);
        // The id doubles as the settings key, which is why the cases below can use one string for
        // both onSwitch() and QSettings.
        QCOMPARE(rows[i].settingKey, rows[i].id);
        QCOMPARE(rows[i].checked, i == 0);
    }
    QCOMPARE(rows[1].subtitle, QStringLiteral("Stay on this server — no automatic switching"));
    QCOMPARE(rows[3].subtitle,
             QStringLiteral("Local SOCKS proxy without a system tunnel (apps use 127.0.0.1:10808)"));
    // In the order of rows 4 to 9, hence the index i - 4 in the loop.
    const int pages[] = {pageIndex(PageId::Dns),      pageIndex(PageId::SiteSplit),
                         pageIndex(PageId::Geo),      pageIndex(PageId::Health),
                         pageIndex(PageId::AppSplit), pageIndex(PageId::KillSwitch)};
    for (int i = 4; i < 10; ++i) {
        QCOMPARE(rows[i].trailing, RowSpec::Trailing::Chevron);
        QCOMPARE(rows[i].page, pages[i - 4]);
        // Just the two split tunnelling rows carry the split lock; the other four pages open
        // without it.
        QCOMPARE(rows[i].splitLock, rows[i].id == "siteSplit" || rows[i].id == "appSplit");
        QCOMPARE(rows[i].tone, RowSpec::Tone::Bright);
    }
    QCOMPARE(rows[9].title, QStringLiteral("KillSwitch"));
    uiRussian = 1;
    // This title is a name and stays the same in Russian.
    QCOMPARE(ConnectionHub::rows(false, 10808)[9].title, QStringLiteral("KillSwitch"));
}

void TestConnectionHub::simpleModeKeepsTwoRows()
{
    // Both values are the opposite of a fresh store's, so the rows can't pass on defaults.
    SettingsTest::emptyStore({{"failoverEnabled", true}, {"dnsOverrideEnabled", false}});
    const QList<RowSpec> rows = ConnectionHub::rows(true, 10808);
    QCOMPARE(ids(rows), (QStringList{"dnsOverrideEnabled", "killSwitch"}));
    QVERIFY(!rows[0].checked);
    // Simple mode hides the failover row but leaves its setting alone: in full mode the stored
    // value shows again in the subtitle.
    QCOMPARE(ConnectionHub::rows(false, 10808)[1].subtitle,
             QStringLiteral("On failure, automatically switch to another server"));
}

void TestConnectionHub::switches_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("profileKey");

    const QString next = "Applies on the next connection";
    // The toast is expected only with the tunnel up. With it down there is no running connection
    // that could differ from the new setting.
    QTest::newRow("fragment, up") << "fragmentEnabled" << true << next << "xrayFragmentEnabled";
    QTest::newRow("fragment, down") << "fragmentEnabled" << false << ""
                                    << "xrayFragmentEnabled";
    QTest::newRow("proxy-only, up") << "proxyOnly" << true << next << "proxyOnly";
    QTest::newRow("proxy-only, down") << "proxyOnly" << false << ""
                                      << "proxyOnly";
    // An empty profile key skips the merge checks for this row; failover also gives no toast even
    // while the tunnel is up.
    QTest::newRow("failover, up") << "failoverEnabled" << true << ""
                                  << "";
    QTest::newRow("DNS, up") << "dnsOverrideEnabled" << true << ""
                             << "";
}

void TestConnectionHub::switches()
{
    QFETCH(QString, key);
    QFETCH(bool, tunnelUp);
    QFETCH(QString, toast);
    QFETCH(QString, profileKey);
    const ConnectionHub::Switched switched = ConnectionHub::onSwitch(key, true, tunnelUp);
    QCOMPARE(switched.toast, toast);
    QCOMPARE(QSettings().value(key).toBool(), true);
    // Failover is the one switch whose subtitle depends on its state, so only it returns a new
    // text.
    QCOMPARE(switched.subtitle.isEmpty(), key != "failoverEnabled");
    if (!profileKey.isEmpty()) QCOMPARE(SettingsTest::merged().value(profileKey), QJsonValue(true));
    ConnectionHub::onSwitch(key, false, tunnelUp);
    QCOMPARE(QSettings().value(key).toBool(), false);
    // A missing key reads as undefined, which is not equal to false, so the merge has to write the
    // off state explicitly.
    if (!profileKey.isEmpty()) QCOMPARE(SettingsTest::merged().value(profileKey), QJsonValue(false));
}

void TestConnectionHub::socksPort_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<int>("port");
    QTest::newRow("none yet") << QJsonObject() << 10808;
    QTest::newRow("moved by the merge") << QJsonObject{{"xraySocksPort", 10811}} << 10811;
    // Above 65535, the highest port number, so the default is used instead.
    QTest::newRow("out of range") << QJsonObject{{"xraySocksPort", 70000}} << 10808;
    // The digits would make a valid port, but a string is not converted and the default applies.
    QTest::newRow("text") << QJsonObject{{"xraySocksPort", "10811"}} << 10808;
}

void TestConnectionHub::socksPort()
{
    QFETCH(QJsonObject, profile);
    QFETCH(int, port);
    QCOMPARE(ConnectionHub::lastSocksPort(profile), port);
    // The closing bracket ends the number, so a shorter port such as 1080 can't match inside
    // 10808.
    QVERIFY(ConnectionHub::rows(false, port)[3].subtitle.contains(QStringLiteral("127.0.0.1:%1)").arg(port)));
}

void TestConnectionHub::portOfTheLastMerge()
{
    // The merge moves a busy port and the connect stores the merged profile.
    QJsonObject profile{{"protocol", "xray"}, {"xrayUuid", "u"}};
    MergeEnvironment env;
    // Ports up to 10809 count as busy. The merge starts from the default 10808, passes 10809 and
    // settles on 10810.
    env.portFree = [](int port) { return port > 10809; };
    mergeConnectionSettings(profile, readConnectionSettings({}), env);
    // The merge changes the profile in place, so the port is read back from the same object.
    QCOMPARE(ConnectionHub::lastSocksPort(profile), 10810);
    QCOMPARE(ConnectionHub::rows(false, ConnectionHub::lastSocksPort(profile))[3].subtitle,
             QStringLiteral("Local SOCKS proxy without a system tunnel (apps use 127.0.0.1:10810)"));
}

QTEST_GUILESS_MAIN(TestConnectionHub)
#include "test-connection-hub.moc"
