// The client settings of a server file: what each field shows, what a save
// stores (MTU and keepalive ranges, numbers or texts), that a failing field
// stops the save, and that a plane snapshot gets the values too.
#include "gui/profiles/client-settings.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QJsonDocument>
#include <QTest>

using OrvoTest::json;

namespace {

// Every field with a valid value, then `key` set to `text`.
QList<QPair<QString, QString>> fieldsWith(const QString& key, const QString& text)
{
    // The list keeps the order of clientSettingFields(), and snapshotFollows() depends on that
    // when it changes entries 0 and 1 by position.
    QList<QPair<QString, QString>> fields;
    for (const ClientSettingField& field : clientSettingFields()) {
        const QString name = QString::fromLatin1(field.key);
        // 25 passes as a keepalive and as a value for the remaining fields, but it lies below the
        // lowest MTU, 576, so deviceMTU needs a value of its own.
        QString value = name == QLatin1String("deviceMTU") ? QStringLiteral("1420") : QStringLiteral("25");
        // Replacing the value after the default is chosen leaves the other fields valid, so an
        // error in a save can come only from the field under test.
        if (name == key) value = text;
        fields.append({name, value});
    }
    return fields;
}

} // namespace

class TestClientSettings : public QObject
{
    Q_OBJECT

private slots:
    void fieldsInOrder();
    void shownTexts_data();
    void shownTexts();
    void saves_data();
    void saves();
    void snapshotFollows();
    void viewShowsWhatConnects();
};

// Compares the full list, so a field that is added, dropped or moved fails here. The order matters
// beyond display: it also decides which error a save reports.
void TestClientSettings::fieldsInOrder()
{
    QStringList keys;
    for (const ClientSettingField& field : clientSettingFields())
        keys << QString::fromLatin1(field.key);
    QCOMPARE(keys, QStringList({"deviceMTU", "persistentKeepalive", "Jc", "Jmin", "Jmax", "S1", "S2", "H1",
                                "H2", "H3", "H4"}));
}

void TestClientSettings::shownTexts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // The fraction is cut, not rounded: 1280.9 gives 1280, where rounding would give 1281. The
    // next row tells cutting from flooring, since -3.7 must give -3 and not -4.
    QTest::newRow("fraction cut") << R"({"v":1280.9})"
                                  << "1280";
    QTest::newRow("negative fraction toward zero") << R"({"v":-3.7})"
                                                   << "-3";
    QTest::newRow("text") << R"({"v":"100-200"})"
                          << "100-200";
    // A bool, a null and a missing key all show as an empty field, not as "true" or "null".
    QTest::newRow("bool") << R"({"v":true})"
                          << "";
    QTest::newRow("null") << R"({"v":null})"
                          << "";
    QTest::newRow("absent") << "{}"
                            << "";
}

void TestClientSettings::shownTexts()
{
    QFETCH(QString, value);
    // For the row "absent", value() returns an Undefined QJsonValue, which is a different type
    // from the Null of the row before it, so both cases reach clientFieldText().
    QTEST(clientFieldText(json(value.toUtf8().constData()).value(QLatin1String("v"))), "text");
}

void TestClientSettings::saves_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The error goes through the table as an int, and saves() casts the returned enum the same way
    // before comparing.
    QTest::addColumn<int>("error");
    // Rows that expect an error hold a null QJsonValue here; it is never compared, because saves()
    // returns before reading this column.
    QTest::addColumn<QJsonValue>("stored");
    const int none = int(ClientSettingsError::None);
    const int mtu = int(ClientSettingsError::Mtu);
    const int keepalive = int(ClientSettingsError::Keepalive);
    // Both ends of the MTU range are allowed: 576 and 1500 are saved, 575 and 1501 are refused. An
    // empty MTU is an error too, not a request for a default.
    QTest::newRow("MTU 576") << "deviceMTU"
                             << "576" << none << QJsonValue(576);
    QTest::newRow("MTU 1500") << "deviceMTU"
                              << "1500" << none << QJsonValue(1500);
    QTest::newRow("MTU with a blank") << "deviceMTU"
                                      << "1420 " << none << QJsonValue(1420);
    QTest::newRow("MTU 575") << "deviceMTU"
                             << "575" << mtu << QJsonValue();
    QTest::newRow("MTU 1501") << "deviceMTU"
                              << "1501" << mtu << QJsonValue();
    QTest::newRow("MTU empty") << "deviceMTU"
                               << "" << mtu << QJsonValue();
    // Keepalive is stored as text even when it is a number. QJsonValue comparison is strict about
    // type, so storing 0 instead of "0" would fail this row. The range is 0 to 180, ends included.
    QTest::newRow("keepalive 0") << "persistentKeepalive"
                                 << "0" << none << QJsonValue("0");
    QTest::newRow("keepalive 180") << "persistentKeepalive"
                                   << "180" << none << QJsonValue("180");
    QTest::newRow("keepalive -1") << "persistentKeepalive"
                                  << "-1" << keepalive << QJsonValue();
    QTest::newRow("keepalive 181") << "persistentKeepalive"
                                   << "181" << keepalive << QJsonValue();
    QTest::newRow("keepalive empty") << "persistentKeepalive"
                                     << "" << keepalive << QJsonValue();
    // Unlike MTU and keepalive, this field may be empty. The key is then stored with an empty
    // string; removing it would give Undefined and fail the comparison.
    QTest::newRow("Jc empty") << "Jc"
                              << "" << none << QJsonValue("");
    QTest::newRow("S1 text") << "S1"
                             << "abc" << none << QJsonValue("abc");
    // Outer blanks are trimmed and the range stays text, while the plain "1234" of the next row
    // becomes a JSON number.
    QTest::newRow("H1 range") << "H1"
                              << " 100-200 " << none << QJsonValue("100-200");
    QTest::newRow("H2 number") << "H2"
                               << "1234" << none << QJsonValue(1234);
}

void TestClientSettings::saves()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, error);
    // The starting MTU of 1280 differs from the 1420 that fieldsWith() supplies, so a partial save
    // shows up. With keepalive 181, the valid MTU 1420 must not replace 1280.
    const QJsonObject before = json(R"({"privateKey":"k","deviceMTU":1280,"serverName":"Home"})");
    QJsonObject profile = before;
    QCOMPARE(int(applyClientSettings(profile, fieldsWith(key, text), QString())), error);
    if (error != int(ClientSettingsError::None)) {
        QCOMPARE(profile, before); // nothing half written
        return;
    }
    QTEST(profile.value(key), "stored");
    // Keys that are not client settings have to survive a save unchanged.
    QCOMPARE(profile.value(QLatin1String("serverName")).toString(), QStringLiteral("Home"));
    QCOMPARE(profile.value(QLatin1String("privateKey")).toString(), QStringLiteral("k"));
}

void TestClientSettings::snapshotFollows()
{
    QJsonObject profile = json(R"({"deviceMTU":1420,"plane_awg":{"deviceMTU":1280,"privateKey":"A"},
        "plane_wireguard":{"deviceMTU":1300}})");
    auto fields = fieldsWith(QStringLiteral("deviceMTU"), QStringLiteral("1380"));
    // Naming a plane writes the values twice: at the top level and into that plane's snapshot.
    QCOMPARE(applyClientSettings(profile, fields, QStringLiteral("awg")), ClientSettingsError::None);
    QCOMPARE(profile.value(QLatin1String("deviceMTU")).toInt(), 1380);
    const QJsonObject awg = profile.value(QLatin1String("plane_awg")).toObject();
    QCOMPARE(awg.value(QLatin1String("deviceMTU")).toInt(), 1380);
    QCOMPARE(awg.value(QLatin1String("privateKey")).toString(), QStringLiteral("A"));
    // The snapshot had no Jc before, so the save adds missing fields to it as well as updating
    // those it already had.
    QCOMPARE(awg.value(QLatin1String("Jc")).toInt(), 25);
    // The other plane keeps its own.
    QCOMPARE(
        profile.value(QLatin1String("plane_wireguard")).toObject().value(QLatin1String("deviceMTU")).toInt(),
        1300);
    // No snapshot of the plane: none is made.
    QJsonObject flat = json(R"({"deviceMTU":1420})");
    QCOMPARE(applyClientSettings(flat, fields, QStringLiteral("wireguard")), ClientSettingsError::None);
    QVERIFY(!flat.contains(QLatin1String("plane_wireguard")));
    // MTU before keepalive: the first failing field in page order decides.
    fields[0].second = QStringLiteral("575");
    // 999 is above the keepalive limit of 180, so both fields are now invalid and the result shows
    // which one is checked first.
    fields[1].second = QStringLiteral("999");
    QCOMPARE(applyClientSettings(flat, fields, QString()), ClientSettingsError::Mtu);
}

void TestClientSettings::viewShowsWhatConnects()
{
    const QJsonObject profile =
        json(R"({"protocol":"wireguard","deviceMTU":1420,"Jc":3,"plane_wireguard":{"deviceMTU":1280}})");
    // With no plane given, the profile's protocol decides; a given plane wins over it, as the next
    // check shows with awg. For xray the result is empty even when xray is asked for by name.
    QCOMPARE(clientSettingsPlane(profile, QString()), QStringLiteral("wireguard"));
    QCOMPARE(clientSettingsPlane(profile, QStringLiteral("awg")), QStringLiteral("awg"));
    QCOMPARE(clientSettingsPlane(json(R"({"protocol":"xray"})"), QStringLiteral("xray")), QString());
    // The snapshot's values lie over the top level: deviceMTU comes from plane_wireguard as 1280,
    // while Jc, which the snapshot lacks, stays at the top level's 3. For awg there is no
    // snapshot, so the view keeps 1420.
    const QJsonObject view = clientSettingsView(profile, QStringLiteral("wireguard"));
    QCOMPARE(view.value(QLatin1String("deviceMTU")).toInt(), 1280);
    QCOMPARE(view.value(QLatin1String("Jc")).toInt(), 3);
    QCOMPARE(clientSettingsView(profile, QStringLiteral("awg")).value(QLatin1String("deviceMTU")).toInt(),
             1420);
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it is
// required because a Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestClientSettings)
#include "test-client-settings.moc"
