// The update manifest: which fields this build reads, the version order, the
// https rule and the offer sheet's texts.
#include "gui/base/text-translation.h"
#include "gui/shell/update-manifest.h"

#include <QTest>

// QtTest pairs a slot with the _data function of the same name and runs it once per row, so a new
// case usually needs only a new row.
class TestUpdateManifest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test row as well. offerTexts leaves uiRussian at 1, and this reset keeps
    // the English comparisons independent of the order of the tests.
    void init() { uiRussian = 0; }
    void newer_data();
    void newer();
    void fields_data();
    void fields();
    void httpsOnly_data();
    void httpsOnly();
    void offerTexts();
};

void TestUpdateManifest::newer_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    // The second parts decide, as 10 > 8. Compared as text, "1" sorts before "8" and the newer
    // version would look older.
    QTest::newRow("0.10.0 > 0.8.0: numbers, not text") << "0.10.0"
                                                       << "0.8.0" << true;
    // Missing parts count as 0, so 0.8 equals 0.8.0, and an equal version is not newer.
    QTest::newRow("0.8 = 0.8.0") << "0.8"
                                 << "0.8.0" << false;
    QTest::newRow("0.8.0.0 = 0.8.0") << "0.8.0.0"
                                     << "0.8.0" << false;
    QTest::newRow("0.8.0.1 > 0.8.0") << "0.8.0.1"
                                     << "0.8.0" << true;
    // The suffix is dropped from the comparison: against 0.9.0 the parts are equal, while in the
    // next row 9 > 8 still makes the beta newer.
    QTest::newRow("0.9.0-beta counts as 0.9.0") << "0.9.0-beta"
                                                << "0.9.0" << false;
    QTest::newRow("0.9.0-beta > 0.8.0") << "0.9.0-beta"
                                        << "0.8.0" << true;
    QTest::newRow("older") << "0.7.9"
                           << "0.8.0" << false;
    QTest::newRow("1.0 > 0.99.99") << "1.0"
                                   << "0.99.99" << true;
    QTest::newRow("empty is never newer") << ""
                                          << "0.8.0" << false;
    // Read as 0.0.0, which is below 0.8.0.
    QTest::newRow("text parts are 0") << "x.y.z"
                                      << "0.8.0" << false;
}

void TestUpdateManifest::newer()
{
    QFETCH(QString, offered);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(offered, current), newer);
}

void TestUpdateManifest::fields_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("fields"); // version, notes, url, sha256
    // The nested version 9.9.9 must be ignored, while url and sha256 come from the nested entry.
    // The digest keeps its upper case.
    QTest::newRow("platform entry: download from it, version at the top")
        << QByteArray(R"({"version":"0.9.0","notes":"n","url":"https://top/x","sha256":"top",
                          "linux":{"url":"https://nested/x","sha256":"AB12","version":"9.9.9"}})")
        << QStringList{"0.9.0", "n", "https://nested/x", "AB12"};
    // There is no fallback field by field: once the linux entry exists, the top-level url and
    // sha256 are not used, even where the entry lacks them.
    QTest::newRow("an empty platform entry still wins")
        << QByteArray(R"({"version":"0.9.0","url":"https://top/x","sha256":"top","linux":{}})")
        << QStringList{"0.9.0", "", "", ""};
    QTest::newRow("no platform entry: the top level")
        << QByteArray(R"({"version":"1.0","url":"https://top/x","sha256":"cd"})")
        << QStringList{"1.0", "", "https://top/x", "cd"};
    QTest::newRow("the Windows entry is not ours")
        << QByteArray(R"({"version":"1.0","windows":{"url":"https://win/x","sha256":"ef"}})")
        << QStringList{"1.0", "", "", ""};
    // Unusable input gives empty fields instead of an error. An empty version is not newer than
    // anything, so such a body leads to no offer.
    QTest::newRow("not an object") << QByteArray("[1,2]") << QStringList{"", "", "", ""};
    QTest::newRow("empty body") << QByteArray() << QStringList{"", "", "", ""};
}

void TestUpdateManifest::fields()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, fields);
    const UpdateManifest m = parseUpdateManifest(body);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{m.version, m.notes, m.url, m.sha256}), fields);
}

void TestUpdateManifest::httpsOnly_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("https");
    QTest::newRow("https") << "https://update.orvo.example/update.json" << true;
    // QUrl lower-cases the scheme while parsing, so the spelling in the manifest does not matter.
    QTest::newRow("upper-case scheme") << "HTTPS://update.orvo.example/x" << true;
    QTest::newRow("http") << "http://update.orvo.example/update.json" << false;
    QTest::newRow("file") << "file:///tmp/update.json" << false;
    QTest::newRow("ftp") << "ftp://update.orvo.example/x" << false;
    // The scheme is right but the host is empty, so the scheme alone is not enough to pass.
    QTest::newRow("no host") << "https:///x" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative") << "update.json" << false;
}

void TestUpdateManifest::httpsOnly()
{
    QFETCH(QString, url);
    QFETCH(bool, https);
    QCOMPARE(isHttpsUrl(QUrl(url)), https);
}

void TestUpdateManifest::offerTexts()
{
    // The inner braces fill the manifest in the order version, notes, url, sha256. Notes start
    // empty, which makes text() fall back to the general sentence.
    UpdateOffer offer{{"0.10.0", "", "https://x/y", "ab"}};
    QCOMPARE(offer.title(), QStringLiteral("Update available: 0.10.0"));
    QCOMPARE(offer.text(), QStringLiteral("A new version of ORVO is ready to install."));
    offer.manifest.notes = QStringLiteral("Faster connects");
    QCOMPARE(offer.text(), QStringLiteral("Faster connects"));
    QCOMPARE(UpdateOffer::confirmLabel(), QStringLiteral("Download and install"));
    // The same offer object now answers in Russian, so the texts are chosen when asked for and not
    // stored at construction.
    uiRussian = 1;
    QCOMPARE(offer.title(), QStringLiteral("Доступно обновление: 0.10.0"));
    QCOMPARE(UpdateOffer::cancelLabel(), QStringLiteral("Позже"));
}

QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "test-update-manifest.moc"
