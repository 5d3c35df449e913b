#include "gui/base/text-translation.h"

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
    void fonts_data();
    void fonts();
};

namespace {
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
    uiRussian = 0;
    QCOMPARE(dark, QStringLiteral("Тёмная"));
}

void TestInterfaceFiles::everySourceHasItsFile()
{
    const QDir sources(QStringLiteral(ORVO_SOURCE_DIR "/translations"));
    const QStringList ts = sources.entryList({QStringLiteral("orvo_*.ts")}, QDir::Files);
    QVERIFY(ts.contains(QStringLiteral("orvo_ru_RU.ts")));
    for (QString name : ts) {
        name.replace(QStringLiteral(".ts"), QStringLiteral(".qm"));
        QTranslator translator;
        QVERIFY2(translator.load(kBin + QStringLiteral("/translations/") + name), qPrintable(name));
    }
}

void TestInterfaceFiles::fonts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::newRow("Inter") << "InterVariable.ttf"
                           << "Inter";
    QTest::newRow("Inter italic") << "InterVariable-Italic.ttf"
                                  << "Inter";
    QTest::newRow("Myanmar") << "NotoSansMyanmar-Variable.ttf"
                             << "Noto Sans Myanmar";
    QTest::newRow("Myanmar bold") << "NotoSansMyanmar-Bold.ttf"
                                  << "Noto Sans Myanmar";
}

void TestInterfaceFiles::fonts()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    const int id = QFontDatabase::addApplicationFont(kBin + QStringLiteral("/fonts/") + file);
    QVERIFY2(id >= 0, qPrintable(file));
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(family));
}

QTEST_MAIN(TestInterfaceFiles)
#include "test-interface-files.moc"
