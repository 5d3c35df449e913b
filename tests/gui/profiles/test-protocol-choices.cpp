// The protocol rows of the protocol page and sheet (states, which protocols)
// and the rows of the protocol settings page per protocol.
#include "gui/profiles/protocol-choices.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QTest>

using OrvoTest::json;

// Runs table-driven checks of the protocol rows and settings rows that the protocol pages show. Qt
// Test calls each private slot as a test, except those ending in _data, which fill the table that
// the slot of the same base name then runs through row by row. Rows are tied to the test bodies by
// column name, so a column and the QFETCH or QTEST that reads it must be renamed together.
// Profiles are written as JSON text and parsed in the test body.
class TestProtocolChoices : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void settingsRows_data();
    void settingsRows();
};

void TestProtocolChoices::states_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QList<int>>("sheet"); // awg, wireguard, xray, ipsec, openvpn
    QTest::newRow("no protocol key: OWG active")
        << R"({"privateKey":"k","Jc":3})"
        << QList<int>{ProtoActive, ProtoMissing, ProtoMissing, ProtoMissing, ProtoMissing};
    // The stored protocol decides the active state by itself: openvpn is active here with no ovpn
    // key in the profile, while wireguard counts as installed through its snapshot key alone.
    QTest::newRow("active though not installed")
        << R"({"protocol":"openvpn","plane_wireguard":{}})"
        << QList<int>{ProtoMissing, ProtoInstalled, ProtoMissing, ProtoMissing, ProtoActive};
    QTest::newRow("installed ones")
        << R"({"protocol":"xray","xrayUuid":"u","xrayPublicKey":"p","plane_awg":{},
        "ipsecInstalled":true,"ipsecUser":"u"})"
        << QList<int>{ProtoInstalled, ProtoMissing, ProtoActive, ProtoInstalled, ProtoMissing};
}

void TestProtocolChoices::states()
{
    QFETCH(QString, profile);
    QFETCH(QList<int>, sheet);
    const QJsonObject object = json(profile.toUtf8().constData());
    const QList<ProtoChoice> all = protoChoices(object, false);
    QStringList ids;
    QList<int> states;
    for (const ProtoChoice& choice : all) {
        ids << choice.id;
        states << choice.state;
    }
    // Order is part of the contract, since the expected states are matched to ids by position.
    QCOMPARE(ids, QStringList({"awg", "wireguard", "xray", "ipsec", "openvpn"}));
    QCOMPARE(states, sheet);
    // The page never lists OpenVPN or IPsec, installed or not.
    const QList<ProtoChoice> page = protoChoices(object, true);
    // A failed QCOMPARE returns from the slot, so the size check also guards the indexing below.
    // The page list must be the first three entries of the sheet list, with the same states.
    QCOMPARE(page.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(page[i].id, all[i].id);
        QCOMPARE(page[i].state, all[i].state);
    }
    QCOMPARE(page[0].title, QStringLiteral("OWG"));
}

void TestProtocolChoices::settingsRows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("awg") << "awg"
                         << "OWG settings"
                         << QStringList{"OWG connection settings >", "Clear profile", "Remove OWG !"};
    QTest::newRow("wireguard") << "wireguard"
                               << "WireGuard settings"
                               << QStringList{"WireGuard connection settings >", "Clear profile",
                                              "Remove WireGuard !"};
    QTest::newRow("openvpn") << "openvpn"
                             << "OpenVPN settings"
                             << QStringList{"OpenVPN server settings >", "Clear profile", "Remove OpenVPN !"};
    // There is no connection settings row for ipsec, and xray below has only the remove row.
    QTest::newRow("ipsec") << "ipsec"
                           << "IPsec settings" << QStringList{"Clear profile", "Remove IPsec !"};
    QTest::newRow("xray") << "xray"
                          << "XRay settings" << QStringList{"Remove XRay !"};
    // An id outside the catalogue is used as its own title, so the rows are still built.
    QTest::newRow("unknown id") << "sstp"
                                << "sstp settings" << QStringList{"Clear profile", "Remove sstp !"};
}

// Rows as "title", then " >" for a chevron and " !" for a red title.
void TestProtocolChoices::settingsRows()
{
    QFETCH(QString, id);
    // QTEST compares with the named column of the current row, so no QFETCH is needed for it.
    QTEST(protoSettingsTitle(id), "title");
    QStringList rows;
    for (const ProtoSettingsRow& row : protoSettingsRows(id)) {
        QVERIFY(!row.title.endsWith(QLatin1Char(' ')));
        // A row with neither flag stays a bare title, as in "Clear profile"; the order of the rows
        // is compared too.
        rows << row.title + (row.chevron ? " >" : "") + (row.destructive ? " !" : "");
    }
    QTEST(rows, "rows");
}

QTEST_GUILESS_MAIN(TestProtocolChoices)
#include "test-protocol-choices.moc"
