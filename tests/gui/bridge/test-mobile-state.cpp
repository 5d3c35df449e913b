// The bridge's state view without a window: its 37 keys, the defaults of the
// preference keys, the state words and the traffic of busy and idle states.
#include "gui/base/formatters.h"
#include "gui/bridge/mobile-state.h"
#include "gui/profiles/protocol-catalogue.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

namespace {

// In alphabetical order, because QVariantMap returns its keys sorted and the test compares the
// lists element by element. A new key goes in at its sorted place, and the literal count in
// keysAndDefaults() changes with it.
const QStringList kKeys = {"autoConnect",
                           "autoLaunch",
                           "backend",
                           "connected",
                           "connectedAtMs",
                           "dnsOverride",
                           "errCode",
                           "errText",
                           "failover",
                           "fragmentEnabled",
                           "hasCounters",
                           "killSwitch",
                           "lang",
                           "latency",
                           "loggingEnabled",
                           "notifyState",
                           "orbState",
                           "protoId",
                           "protoLabel",
                           "protocol",
                           "proxyOnly",
                           "rx",
                           "rxCell",
                           "server",
                           "serverHost",
                           "serverName",
                           "serverPath",
                           "simpleMode",
                           "splitOn",
                           "startMinimized",
                           "state",
                           "stateWord",
                           "strictKillSwitch",
                           "subscriptionAutoUpdate",
                           "tx",
                           "txCell",
                           "updateCheck"};

// The counters here, 5000 and 700, differ on purpose from the 4000 and 600 that the traffic test
// passes as this connection's amounts, so the result shows which of the two was used.
QJsonObject status(const char* state)
{
    return {{"state", QString::fromLatin1(state)}, {"rxBytes", 5000.0}, {"txBytes", 700.0}};
}

} // namespace

// mobileStateMap() draws on two sources: the inputs passed to it and the preferences in QSettings.
// The tests vary one at a time, and an empty input stands for an app that is down and has no
// server file.
class TestMobileState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keysAndDefaults();
    void stateWords_data();
    void stateWords();
    void idleShowsNoTrafficEvenWithCounters();
    void preferencesAreReadEachCall();
    void statusAndFileFields();

private:
    QTemporaryDir root;
};

// All of this has to come before the first QSettings(), which finds its store by the organisation
// and application names. init() clears that store, so it must lie in the temporary folder and not
// be the user's own. If the check of the folder fails here, Qt Test runs none of the test
// functions.
void TestMobileState::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVO"));
    QCoreApplication::setApplicationName(QStringLiteral("orvo-gui"));
}

// Runs before every function and data row, so a switch stored by preferencesAreReadEachCall()
// doesn't reach the tests after it.
void TestMobileState::init()
{
    QSettings().clear();
}

void TestMobileState::keysAndDefaults()
{
    const QVariantMap map = mobileStateMap({});
    QCOMPARE(map.size(), 37);
    QCOMPARE(map.keys(), kKeys);
    // With nothing stored, three switches are on and every other one off.
    const QStringList onByDefault = {"killSwitch", "dnsOverride", "notifyState"};
    for (const char* key : {"killSwitch", "failover", "dnsOverride", "autoLaunch", "autoConnect",
                            "startMinimized", "updateCheck", "notifyState", "loggingEnabled",
                            "fragmentEnabled", "proxyOnly", "strictKillSwitch", "subscriptionAutoUpdate"}) {
        // The type is checked first because toBool() gives false for a missing key too; a switch
        // that is off by default would then pass without being in the map.
        QCOMPARE(map.value(key).typeId(), QMetaType::Bool);
        QCOMPARE(map.value(key).toBool(), onByDefault.contains(QLatin1String(key)));
    }
    // No server file: the default protocol and no host.
    QCOMPARE(map.value("protoId").toString(), QStringLiteral("awg"));
    // Compared through protoTitle(), so a changed title in the catalogue doesn't break this test.
    QCOMPARE(map.value("protocol").toString(), protoTitle(QStringLiteral("awg")));
    QCOMPARE(map.value("serverHost").toString(), QString());
    QCOMPARE(map.value("errCode").typeId(), QMetaType::Int);
    // Milliseconds since 1970 don't fit in 32 bits: the 1700000000000 used below is far above
    // 2147483647.
    QCOMPARE(map.value("connectedAtMs").typeId(), QMetaType::LongLong);
    QCOMPARE(map.value("orbState").toString(), QStringLiteral("idle"));
    QCOMPARE(map.value("stateWord").toString(), QStringLiteral("Disconnected"));
}

// The rows fix an order of precedence: up wins over everything, then disconnecting, then the state
// "handshaking", and whatever is left is idle. So a connection that is up still reads "Connected"
// while it is disconnecting or shaking hands again.
void TestMobileState::stateWords_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("disconnecting");
    QTest::addColumn<QString>("orb");
    QTest::addColumn<QString>("word");
    QTest::newRow("idle") << false << "disconnected" << false << "idle"
                          << "Disconnected";
    QTest::newRow("handshaking while down") << false << "handshaking" << false << "connecting"
                                            << "Connecting…";
    QTest::newRow("handshaking while up") << true << "handshaking" << false << "connected"
                                          << "Connected";
    // The state is matched with its case: the capital H makes this an unknown state, which counts
    // as idle.
    QTest::newRow("other state while down") << false << "Handshaking" << false << "idle"
                                            << "Disconnected";
    QTest::newRow("disconnecting while up") << true << "connected" << true << "connected"
                                            << "Connected";
    QTest::newRow("disconnecting while down") << false << "connected" << true << "disconnecting"
                                              << "Disconnecting…";
    QTest::newRow("disconnecting beats connecting") << false << "handshaking" << true << "disconnecting"
                                                    << "Disconnecting…";
}

void TestMobileState::stateWords()
{
    QFETCH(bool, up);
    QFETCH(QString, state);
    QFETCH(bool, disconnecting);
    QFETCH(QString, orb);
    QFETCH(QString, word);
    MobileStateInputs in;
    in.up = up;
    in.disconnecting = disconnecting;
    in.status = {{"state", state}};
    const QVariantMap map = mobileStateMap(in);
    QCOMPARE(map.value("orbState").toString(), orb);
    QCOMPARE(map.value("stateWord").toString(), word);
    // The flag follows the up input and not the state text: in the row "disconnecting while down"
    // the state is "connected" and this is false. The state itself is passed on unchanged.
    QCOMPARE(map.value("connected").toBool(), up);
    QCOMPARE(map.value("state").toString(), state);
}

// Amounts and a start time are given from the outset, so the zeros of the idle part come from the
// state and not from missing input.
void TestMobileState::idleShowsNoTrafficEvenWithCounters()
{
    MobileStateInputs in;
    in.status = status("disconnected");
    in.received = 4000;
    in.sent = 600;
    in.connectedSince = QDateTime::fromMSecsSinceEpoch(1700000000000);
    QVariantMap map = mobileStateMap(in);
    QCOMPARE(map.value("rx").toString(), formatBytes(0));
    QCOMPARE(map.value("txCell").toString(), formatBytesRich(0));
    QCOMPARE(map.value("connectedAtMs").toLongLong(), 0);
    // Says whether the status carries counters, whatever the state: true here although the amounts
    // are shown as zero, and false in statusAndFileFields(), whose status has none.
    QVERIFY(map.value("hasCounters").toBool());
    // Busy (connecting) or up: this connection's amounts and its start.
    in.status = status("handshaking");
    // Only the state has changed, and up is still false: connecting is enough to show traffic. The
    // amount is the 4000 from the inputs, not the 5000 in the status.
    map = mobileStateMap(in);
    QCOMPARE(map.value("rx").toString(), formatBytes(4000));
    QCOMPARE(map.value("tx").toString(), formatBytes(600));
    QCOMPARE(map.value("rxCell").toString(), formatBytesRich(4000));
    QCOMPARE(map.value("connectedAtMs").toLongLong(), 1700000000000);
    // Active without a start time: 0.
    in.connectedSince = QDateTime();
    // The state is still "handshaking", so the 0 comes from the invalid start time alone.
    QCOMPARE(mobileStateMap(in).value("connectedAtMs").toLongLong(), 0);
}

// Each stored value is the opposite of its default, so a default can't pass for a value that was
// read. Stored names and map keys differ in part: "killSwitchEnabled" becomes "killSwitch", while
// "subscriptionAutoUpdate" is the same in both. QSettings objects of one process see each other's
// changes at once, so no sync() is needed.
void TestMobileState::preferencesAreReadEachCall()
{
    QSettings().setValue("killSwitchEnabled", false);
    QSettings().setValue("strictKillSwitchEnabled", true);
    QSettings().setValue("subscriptionAutoUpdate", true);
    const QVariantMap map = mobileStateMap({});
    QCOMPARE(map.value("killSwitch").toBool(), false);
    QCOMPARE(map.value("strictKillSwitch").toBool(), true);
    QCOMPARE(map.value("subscriptionAutoUpdate").toBool(), true);
}

// Follows each field from its source to its key. The address with the port comes from the status
// as "server", the bare host from the profile as "serverHost", and the protocol id from the
// profile is also turned into its title.
void TestMobileState::statusAndFileFields()
{
    MobileStateInputs in;
    in.up = true;
    in.status = {{"state", "connected"},
                 {"server", "198.51.100.7:51820"},
                 {"backend", "xray"},
                 {"errCode", 701},
                 {"errText", "tunnel died"}};
    in.profile = {{"protocol", "xray"}, {"serverIpv4AddrIn", "198.51.100.7"}};
    in.serverName = QStringLiteral("Office");
    in.serverPath = QStringLiteral("/tmp/server-1.json");
    in.protoLabel = QStringLiteral("VLESS");
    // The leading blanks and the dot belong to the text and must arrive untrimmed.
    in.latency = QStringLiteral("  •  42 ms");
    in.splitOn = true;
    in.simpleMode = true;
    in.lang = QStringLiteral("ru");
    const QVariantMap map = mobileStateMap(in);
    const QVariantMap expected = {{"server", "198.51.100.7:51820"},
                                  {"backend", "xray"},
                                  {"errCode", 701},
                                  {"errText", "tunnel died"},
                                  {"protoId", "xray"},
                                  {"protocol", protoTitle("xray")},
                                  {"serverHost", "198.51.100.7"},
                                  {"serverName", "Office"},
                                  {"serverPath", "/tmp/server-1.json"},
                                  {"protoLabel", "VLESS"},
                                  {"latency", "  •  42 ms"},
                                  {"splitOn", true},
                                  {"simpleMode", true},
                                  {"lang", "ru"},
                                  {"hasCounters", false}};
    // Walks the expected entries only, so keys left out of that map, such as the traffic and the
    // preferences, aren't checked here.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(map.value(it.key()), it.value());
}

QTEST_MAIN(TestMobileState)
#include "test-mobile-state.moc"
