/*
 * Runs the start-up functions for language, fonts and style sheet against real files and checks
 * what they leave behind: the return values, the process-wide language and layout state, and the
 * lines in the boot log. initTestCase() comes first, because it prepares the user folders and a
 * second application folder that the language rows use. After that each data row runs between
 * init(), which clears the settings and the log, and cleanup(), which puts the shared interface
 * state back to left-to-right English. Without that pair a row would see the result of the one
 * before it.
 */
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-palette.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/interface-startup.h"
#include "tests/support/user-folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTranslator>

namespace {

const QString kBin = QStringLiteral(ORVO_BIN_DIR);

// Gives an empty string when the log cannot be opened. A check that some text is absent therefore
// also passes when no log was written, while a check for a line fails.
QString bootLogText()
{
    QFile file(bootLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Language, fonts and the application style sheet as the start-up sets them.
class TestInterfaceStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void language_data();
    void language();
    void fonts_data();
    void fonts();
    void missingFontsKeepTheBaseFont();
    void styleSheet_data();
    void styleSheet();

private:
    QTemporaryDir root;
    QTranslator* translator = nullptr;
};

void TestInterfaceStartup::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    // An application folder whose only translation is Arabic (a copy of the
    // Russian file: it loads, which is all the start-up looks at).
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("app/translations"))));
    // QFile::copy never overwrites, so the target must not exist yet; the temporary folder is new
    // for each run.
    QVERIFY(QFile::copy(kBin + QStringLiteral("/translations/orvo_ru_RU.qm"),
                        root.filePath(QStringLiteral("app/translations/orvo_ar.qm"))));
}

void TestInterfaceStartup::init()
{
    // The "no setting" row needs the key to be absent, and the checks for a missing "uni141" or
    // "uni142" need a log without lines from earlier rows.
    QSettings().clear();
    QFile::remove(bootLogPath());
    translator = new QTranslator(this);
}

void TestInterfaceStartup::cleanup()
{
    // The translator leaves the application before it is deleted. Deleting it also takes it out of
    // this object's children, so the parent does not delete it a second time.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    // Layout direction belongs to the whole application: the "ar with its file" row turns it
    // right-to-left, and later tests would inherit that.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    uiLanguage = QStringLiteral("en");
    uiRussian = 0;
}

void TestInterfaceStartup::language_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("russian");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QString>("logLine");
    const QString app = root.filePath(QStringLiteral("app"));
    QTest::newRow("no setting") << QString() << kBin << "en" << 0 << false << QString();
    QTest::newRow("ru from ru_RU") << "ru" << kBin << "ru" << 1 << false << "uni141: loaded orvo_ru_RU.qm";
    // The same setting is tried with two folders. "ru" finds its file under kBin but not under
    // app, and then the language must fall back to "en" with the Russian flag at 0.
    QTest::newRow("ru without its file")
        << "ru" << app << "en" << 0 << false
        << "uni141: orvo_ru_RU.qm NOT found at " + app + "/translations/orvo_ru_RU.qm";
    QTest::newRow("ar with its file") << "ar" << app << "ar" << 0 << true << "uni141: loaded orvo_ar.qm";
    // Here the folders swap roles: kBin has no Arabic file, so the layout must stay left-to-right
    // although the setting asks for Arabic.
    QTest::newRow("ar without its file")
        << "ar" << kBin << "en" << 0 << false << "uni141: orvo_ar.qm NOT found";
}

void TestInterfaceStartup::language()
{
    QFETCH(QString, lang);
    QFETCH(QString, appDir);
    QFETCH(QString, logLine);
    // With no language the key is not written at all. The last comparison still holds, because a
    // missing key reads back as an empty string.
    if (!lang.isEmpty()) QSettings().setValue(QStringLiteral("lang"), lang);
    loadInterfaceLanguage(translator, appDir);
    QTEST(uiLanguage, "language");
    QTEST(uiRussian, "russian");
    QFETCH(bool, rightToLeft);
    QCOMPARE(QGuiApplication::layoutDirection() == Qt::RightToLeft, rightToLeft);
    if (logLine.isEmpty())
        QVERIFY(!bootLogText().contains(QStringLiteral("uni141")));
    else
        QVERIFY2(bootLogText().contains(logLine), qPrintable(bootLogText()));
    // The setting keeps its value whatever loaded.
    QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), lang);
}

void TestInterfaceStartup::fonts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("families");
    QTest::newRow("en") << "en" << QStringList{"Inter", "Noto Sans Myanmar"};
    // Order matters in this list: Qt tries the first family first and uses the later ones for
    // characters it lacks.
    QTest::newRow("my puts Myanmar first") << "my" << QStringList{"Noto Sans Myanmar", "Inter"};
}

void TestInterfaceStartup::fonts()
{
    QFETCH(QString, language);
    const QFont font = loadApplicationFonts(kBin + QStringLiteral("/fonts"), language);
    QTEST(font.families(), "families");
    QCOMPARE(font.pointSize(), 10);
    QCOMPARE(OrvoUi::myanmarFamily(), QStringLiteral("Noto Sans Myanmar"));
    QVERIFY(bootLogText().contains(QStringLiteral("uni142: Myanmar face Noto Sans Myanmar")));
}

void TestInterfaceStartup::missingFontsKeepTheBaseFont()
{
    // This folder is never created, so no font can load from it. In a full run fonts() has already
    // set the Myanmar family, so the empty value expected below also shows that a failed load does
    // not keep the old one.
    const QFont font = loadApplicationFonts(root.filePath(QStringLiteral("no-fonts")), QStringLiteral("en"));
    // QFont::family() returns the family that was asked for, not the one matched, so this holds on
    // machines without that font.
    QCOMPARE(font.family(), QStringLiteral("Segoe UI"));
    QCOMPARE(OrvoUi::myanmarFamily(), QString());
    QVERIFY(!bootLogText().contains(QStringLiteral("uni142")));
}

void TestInterfaceStartup::styleSheet_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("dark") << false;
    QTest::newRow("light") << true;
}

void TestInterfaceStartup::styleSheet()
{
    QFETCH(bool, light);
    const ThemePalette& palette = light ? kLightPalette : kDarkPalette;
    const QString sheet = applicationStyleSheet(palette);
    QVERIFY(!sheet.contains(QStringLiteral("border-radius: 16px")));
    QCOMPARE(sheet.count(QStringLiteral("border-radius: 8px")), 6); // rules 6, 11, 14, 25, 28, 31
    QVERIFY(!sheet.contains(QLatin1Char('@')));
    // Style sheet rules do not nest, so closing braces count the rules. Adding or removing a rule
    // means changing this number, and perhaps the radius count above.
    QCOMPARE(sheet.count(QLatin1Char('}')), 33);
    QVERIFY(sheet.startsWith(QStringLiteral("QWidget { background-color: %1; color: %2; }")
                                 .arg(QLatin1String(palette.bgBase), QLatin1String(palette.textPrimary))));
    QVERIFY(sheet.contains(QStringLiteral("QFrame#ddRow[pressed=\"true\"] { background-color: %1; }")
                               .arg(QLatin1String(palette.bgDdPress))));
    // Qt accepts the sheet: a widget styled by it takes the base colour.
    QWidget probe;
    probe.setStyleSheet(sheet);
    // The probe is never shown, so polishing has to be forced before the sheet reaches its
    // palette.
    probe.ensurePolished();
    QCOMPARE(probe.palette().color(QPalette::Window), QColor(QLatin1String(palette.bgBase)));
}

// The full QApplication is needed here, since styleSheet() creates a widget.
QTEST_MAIN(TestInterfaceStartup)
#include "test-interface-startup.moc"
