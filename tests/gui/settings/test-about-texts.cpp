// The About page's version marks, its answers in both languages and the icon
// set's licence notice, which must name a licence file the program carries.
#include "gui/settings/about-texts.h"
#include "tests/gui/settings/settings-store.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Compares the page's text functions with fixed strings, switching the language by writing the
// global uiRussian directly. Qt Test calls init() before each case, so one that ends in Russian
// does not change the next. The licence case goes beyond wording: it cuts a file name out of the
// notice, expects the path function to build on the same name, and then opens that file on disk.
class TestAboutTexts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void versionMarks();
    void websiteAnswers();
    void iconLicence();
};

void TestAboutTexts::init()
{
    uiRussian = 0;
}

void TestAboutTexts::versionMarks()
{
    QCOMPARE(AboutTexts::versionText(), QStringLiteral("0.8.0 (Nov 21 2026)"));
    uiRussian = 1;
    // The month name in the date stays English in the Russian interface, so the same string is
    // expected twice.
    QCOMPARE(AboutTexts::versionText(), QStringLiteral("0.8.0 (Nov 21 2026)"));
    QCOMPARE(QString::fromLatin1(AboutTexts::kBuildTag), QStringLiteral("0.7 (portable)"));
}

void TestAboutTexts::websiteAnswers()
{
    QCOMPARE(AboutTexts::websiteSoon(), QStringLiteral("The website is coming soon"));
    // In English both functions give one sentence; only the Russian comparisons below can tell
    // them apart.
    QCOMPARE(AboutTexts::websiteSoonOpens(), QStringLiteral("The website is coming soon"));
    uiRussian = 1;
    QCOMPARE(AboutTexts::websiteSoon(), QStringLiteral("Сайт скоро появится"));
    QCOMPARE(AboutTexts::websiteSoonOpens(), QStringLiteral("Сайт скоро откроется"));
    QCOMPARE(AboutTexts::copied(), QStringLiteral("Скопировано"));
    QCOMPARE(AboutTexts::buildTagCopied(), QStringLiteral("тег сборки скопирован"));
}

void TestAboutTexts::iconLicence()
{
    // The build copies LICENSES/ beside the program; the line names the file there.
    const QString named = QRegularExpression(QStringLiteral("LICENSES/[a-z-]+\\.txt"))
                              .match(AboutTexts::iconLicenceLine())
                              .captured(0);
    // If the pattern matched nothing, named would be empty and the expected path would shrink to
    // "/opt/orvo/".
    QCOMPARE(AboutTexts::iconLicencePath("/opt/orvo"), QStringLiteral("/opt/orvo/") + named);
    // The file has to open both two levels above the test data and in the binary folder.
    for (const QString& dir : {QStringLiteral(ORVO_TEST_DATA_DIR "/../.."), QStringLiteral(ORVO_BIN_DIR)}) {
        QFile file(AboutTexts::iconLicencePath(dir));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QLatin1String("Lucide")));
        QVERIFY(text.contains(QLatin1String("ISC License")));
        QVERIFY(AboutTexts::iconLicenceLine().contains(QLatin1String("Lucide")));
        QVERIFY(AboutTexts::iconLicenceLine().contains(QLatin1String("ISC")));
    }
    uiRussian = 1;
    // named still comes from the English notice, so the translation has to keep the path
    // unchanged.
    QVERIFY(AboutTexts::iconLicenceLine().contains(named));
}

QTEST_GUILESS_MAIN(TestAboutTexts)
#include "test-about-texts.moc"
