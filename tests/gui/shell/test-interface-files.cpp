/*
 * Loads the real translation and font files from the build's output folder and checks that they
 * can be used. The translation tests go from path lookup, through loading each compiled file that
 * has a source, to the plural forms picked for a count. The font test checks that each file
 * registers under the family name given in its row. The programs' files must therefore be built
 * before this test runs.
 */
#include "gui/base/text-translation.h"
#include "gui/shell/interface-startup.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTest>
#include <QTranslator>

// The files the build lays beside the programs: translations and fonts.
class TestInterfaceFiles : public QObject
{
    Q_OBJECT
private slots:
    void russianFileLoads();
    void everySourceHasItsFile();
    void pluralForms_data();
    void pluralForms();
    void fonts_data();
    void fonts();
};

namespace {
// Fixed at compile time, so the test reads the build's folder wherever it is started from.
const QString kBin = QStringLiteral(ORVO_BIN_DIR);
}

void TestInterfaceFiles::russianFileLoads()
{
    const QString path = translationFilePath(kBin, QStringLiteral("ru"));
    QCOMPARE(path, kBin + QStringLiteral("/translations/orvo_ru_RU.qm"));
    QTranslator translator;
    QVERIFY2(translator.load(path), qPrintable(path));
    // A file without finished translations installs, though installTranslator
    // reports false for it: start-up goes by the result of load.
    QCoreApplication::installTranslator(&translator);
    uiRussian = 1;
    const QString dark = t("Dark", "Тёмная");
    // Reset before the comparison: a failing QCOMPARE returns at once and would leave Russian on
    // for the tests after it.
    uiRussian = 0;
    QCOMPARE(dark, QStringLiteral("Тёмная"));
}

void TestInterfaceFiles::everySourceHasItsFile()
{
    const QDir sources(QStringLiteral(ORVO_SOURCE_DIR "/translations"));
    const QStringList ts = sources.entryList({QStringLiteral("orvo_*.ts")}, QDir::Files);
    // Also guards the loop below, which would pass without checking anything if the folder were
    // missing or empty.
    QVERIFY(ts.contains(QStringLiteral("orvo_ru_RU.ts")));
    // Taken by value because the name is rewritten in place from .ts to .qm.
    for (QString name : ts) {
        name.replace(QStringLiteral(".ts"), QStringLiteral(".qm"));
        QTranslator translator;
        QVERIFY2(translator.load(kBin + QStringLiteral("/translations/") + name), qPrintable(name));
    }
}

void TestInterfaceFiles::pluralForms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("en one") << "en" << QByteArray("%n servers") << 1 << "1 server";
    QTest::newRow("en many") << "en" << QByteArray("%n servers") << 3 << "3 servers";
    QTest::newRow("en toast one") << "en" << QByteArray("Subscription imported: %n servers") << 1
                                  << "Subscription imported: 1 server";
    QTest::newRow("en none") << "en" << QByteArray("%n servers") << 0 << "0 servers";
    // Russian picks the form by the last digits: 21 ends in 1 and takes the singular, 3 takes the
    // "few" form, and 11 takes the "many" form although it also ends in 1.
    QTest::newRow("ru one") << "ru" << QByteArray("%n servers") << 21 << "21 сервер";
    QTest::newRow("ru few") << "ru" << QByteArray("%n servers") << 3 << "3 сервера";
    QTest::newRow("ru many") << "ru" << QByteArray("%n servers") << 11 << "11 серверов";
    QTest::newRow("ru unread") << "ru" << QByteArray("%n unread") << 2 << "2 непрочитанных";
}

// The English file gives the counted texts their singular; a language's file
// goes before it.
void TestInterfaceFiles::pluralForms()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, source);
    QFETCH(int, n);
    // Both translators are locals, and a QTranslator uninstalls itself when destroyed, so no row
    // sees the language of the row before.
    QTranslator plurals;
    QVERIFY(loadPluralForms(&plurals, kBin));
    QTranslator translator;
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(translationFilePath(kBin, language)));
        // Qt searches the translator installed last first, so the Russian forms win over the
        // English ones loaded above.
        QCoreApplication::installTranslator(&translator);
    }
    QTEST(tn(source.constData(), n), "text");
}

void TestInterfaceFiles::fonts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::newRow("Inter") << "InterVariable.ttf"
                           << "Inter";
    QTest::newRow("Myanmar") << "NotoSansMyanmar-Variable.ttf"
                             << "Noto Sans Myanmar";
    // The bold file must report the same family as the variable one, so that a single family name
    // covers both.
    QTest::newRow("Myanmar bold") << "NotoSansMyanmar-Bold.ttf"
                                  << "Noto Sans Myanmar";
}

void TestInterfaceFiles::fonts()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    const int id = QFontDatabase::addApplicationFont(kBin + QStringLiteral("/fonts/") + file);
    // addApplicationFont returns -1 when the file is missing or is not a usable font.
    QVERIFY2(id >= 0, qPrintable(file));
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(family));
}

QTEST_MAIN(TestInterfaceFiles)
#include "test-interface-files.moc"
