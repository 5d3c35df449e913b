// The home page's server line texts: the OWG generation and the latency part.
#include "gui/connection/server-labels.h"

#include <QJsonDocument>
#include <QTest>

// Checks the texts built by awgVersionSuffix, latencySuffix, serverSubtitle and liveSubtitle. Qt
// Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there, fetching the columns by name; subtitles() has no table and compares whole lines.
class TestServerLabels : public QObject
{
    Q_OBJECT
private slots:
    void awgGeneration_data();
    void awgGeneration();
    void latency_data();
    void latency();
    void subtitles();
};

void TestServerLabels::awgGeneration_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QByteArray(R"({"Jc":4,"H1":"1"})") << QString();
    QTest::newRow("I1 only") << QByteArray(R"({"I1":"<b 0x01>"})") << " (version 1.5)";
    // A value of spaces only counts as absent; compare the row above, where a filled I1 gives 1.5.
    QTest::newRow("blank I1") << QByteArray(R"({"I1":"   "})") << QString();
    // The range in H1 outranks I1, which alone would give 1.5.
    QTest::newRow("header range") << QByteArray(R"({"H1":"100-200","I1":"x"})") << " (version 2)";
    // The key's presence decides, not its value: a number 0 is enough for version 2.
    QTest::newRow("S3 zero counts") << QByteArray(R"({"S3":0})") << " (version 2)";
    QTest::newRow("S4 text") << QByteArray(R"({"S4":"8"})") << " (version 2)";
    // The switch is accepted as text in capitals, and it outranks S3, which alone would give
    // version 2.
    QTest::newRow("cookies off TRUE")
        << QByteArray(R"({"disable_cookies":"TRUE","S3":1})") << " (version 3.1)";
    QTest::newRow("trailers 1") << QByteArray(R"({"random_trailers":1})") << " (version 3.1)";
    QTest::newRow("trailers off") << QByteArray(R"({"random_trailers":"off"})") << QString();
    QTest::newRow("protection key") << QByteArray(R"({"header_protection_key":"k"})") << " (version 3.1)";
    QTest::newRow("rekey number") << QByteArray(R"({"rekey_timeout":5})") << " (version 3.1)";
    // A JSON null counts as if the key were missing.
    QTest::newRow("null key") << QByteArray(R"({"keepalive_timeout":null,"S3":null})") << QString();
}

void TestServerLabels::awgGeneration()
{
    QFETCH(QByteArray, profile);
    QFETCH(QString, suffix);
    // Malformed JSON would parse to an empty object and so give no suffix: keep the literals
    // valid, above all in rows that expect an empty text.
    QCOMPARE(awgVersionSuffix(QJsonDocument::fromJson(profile).object()), suffix);
}

void TestServerLabels::latency_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    // While down the figure is 0 ms whatever was measured, so neither 42 nor -1 shows.
    QTest::newRow("down, measured") << false << 42 << QStringLiteral("  •  0 ms");
    QTest::newRow("down, failed") << false << -1 << QStringLiteral("  •  0 ms");
    QTest::newRow("up, measured") << true << 42 << QStringLiteral("  •  42 ms");
    QTest::newRow("up, zero") << true << 0 << QStringLiteral("  •  0 ms");
    // While up, -1 removes the whole latency part, separator included.
    QTest::newRow("up, failed") << true << -1 << QString();
}

void TestServerLabels::latency()
{
    QFETCH(bool, connected);
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(latencySuffix(connected, ms), text);
}

// Only an OWG profile carries its generation; the live line names the
// status's server and leaves it out when the status has none.
void TestServerLabels::subtitles()
{
    const QJsonObject owg{{"serverIpv4AddrIn", "192.0.2.7"}, {"I1", "x"}};
    // Carries the same I1 as the profile above, so the missing version text below comes from the
    // protocol and not from the keys.
    const QJsonObject wg{{"serverIpv4AddrIn", "192.0.2.7"}, {"protocol", "wireguard"}, {"I1", "x"}};
    QCOMPARE(serverSubtitle("OWG", owg, false, 30), "OWG (version 1.5) | 192.0.2.7  •  0 ms");
    QCOMPARE(serverSubtitle("WireGuard", wg, false, 30), "WireGuard | 192.0.2.7  •  0 ms");
    QCOMPARE(serverSubtitle("WireGuard", wg, true, 30), "WireGuard | 192.0.2.7  •  30 ms");
    QCOMPARE(liveSubtitle("WireGuard", wg, "192.0.2.7", 12), "WireGuard | 192.0.2.7  •  12 ms");
    // An empty server and a latency of -1 each drop their part along with its separator.
    QCOMPARE(liveSubtitle("OWG", owg, QString(), -1), "OWG (version 1.5)");
}

QTEST_GUILESS_MAIN(TestServerLabels)
#include "test-server-labels.moc"
