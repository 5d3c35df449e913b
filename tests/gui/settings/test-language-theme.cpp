// The language and theme pages: the languages of the translation files beside
// the program (fixture files), the current marks, and the choices' restarts.
#include "gui/settings/language-list.h"
#include "gui/settings/settings-menu.h"
#include "gui/settings/theme-choice.h"
#include "tests/gui/settings/settings-store.h"

#include <QTest>

namespace {

// Folds the current mark into the title, so that one list comparison covers names, order and which
// row is marked.
QStringList titles(const QList<LanguageRow>& rows)
{
    QStringList out;
    for (const LanguageRow& row : rows)
        out << row.title + (row.current ? " ✓" : "");
    return out;
}

// Stands in for the restart and records the arguments of each request, so no process is started.
// The returned function captures this, so the object must outlive every use of it.
struct Restart
{
    QList<QStringList> arguments;
    SuccessorRestart::Fn fn()
    {
        return [this](const QStringList& args, int) { arguments << args; };
    }
};

} // namespace

// The pages' lists and choices are called directly here, with the folder, the language in use and
// the restart function passed in, which lets the tests vary each one separately.
class TestLanguageTheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void codeOfFile_data();
    void codeOfFile();
    void languagesBesideTheProgram();
    void noTranslationsFolder();
    void pickLanguageAlwaysRestarts();
    void themeRows();
    void pickTheme();
    void languageNames_data();
    void languageNames();

private:
    QTemporaryDir root;
    QString appDir;
};

void TestLanguageTheme::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
    // Holds the translation files that languagesBesideTheProgram() expects to find.
    appDir = SettingsTest::appFolderIn(root);
}

void TestLanguageTheme::init()
{
    SettingsTest::emptyStore();
}

void TestLanguageTheme::codeOfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("tr") << "orvo_tr.qm"
                        << "tr";
    // The region is dropped for Russian but kept for Brazilian Portuguese, so "orvo_ru_RU.qm"
    // gives "ru" and "orvo_pt_BR.qm" gives "pt_BR".
    QTest::newRow("Russian") << "orvo_ru_RU.qm"
                             << "ru";
    QTest::newRow("region kept") << "orvo_pt_BR.qm"
                                 << "pt_BR";
    // An empty code means that the file is not a translation of this program; prefix, suffix and a
    // code between them are all required.
    QTest::newRow("other program") << "other_de.qm"
                                   << "";
    QTest::newRow("not a translation") << "orvo_notes.txt"
                                       << "";
    QTest::newRow("no code") << "orvo_.qm"
                             << "";
}

void TestLanguageTheme::codeOfFile()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(LanguageList::codeOfFile(name), code);
}

void TestLanguageTheme::languagesBesideTheProgram()
{
    // The extra codes come sorted and leave out "en" and "ru", which rows() puts in front by
    // itself.
    QCOMPARE(LanguageList::extraCodes(appDir), (QStringList{"pt_BR", "tr", "zh"}));
    QCOMPARE(titles(LanguageList::rows(appDir, "en")),
             (QStringList{"English ✓", "Русский", "pt_BR", "Türkçe", "中文"}));
    QCOMPARE(titles(LanguageList::rows(appDir, "zh")),
             (QStringList{"English", "Русский", "pt_BR", "Türkçe", "中文 ✓"}));
    // Index 3 follows from that order: en, ru, pt_BR, tr.
    QCOMPARE(LanguageList::rows(appDir, "tr")[3].code, QStringLiteral("tr"));
}

void TestLanguageTheme::noTranslationsFolder()
{
    // A missing folder is no error: the two built-in languages remain.
    QCOMPARE(titles(LanguageList::rows(root.filePath("nowhere"), "ru")),
             (QStringList{"English", "Русский ✓"}));
}

void TestLanguageTheme::pickLanguageAlwaysRestarts()
{
    Restart restart;
    // The second argument tells whether the program runs elevated. When it does not,
    // "--no-admin-prompt" is passed along.
    LanguageList::pick("tr", false, restart.fn());
    QCOMPARE(QSettings().value("lang").toString(), QStringLiteral("tr"));
    // "tr" is already stored by now, yet the pick asks for a restart again, unlike a repeated
    // theme pick.
    LanguageList::pick("tr", true, restart.fn());
    QCOMPARE(restart.arguments,
             (QList<QStringList>{{"--no-admin-prompt", "--successor"}, QStringList{"--successor"}}));
}

void TestLanguageTheme::themeRows()
{
    QList<ThemeRow> rows = ThemeChoice::rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value, QStringLiteral("dark"));
    // With nothing stored, dark counts as the current theme.
    QVERIFY(rows[0].current);
    QVERIFY(!rows[1].current && !rows[2].current);
    QVERIFY(!rows[2].subtitle.isEmpty());
    QVERIFY(!rows[2].subtitle.contains(QLatin1String("Windows")));
    SettingsTest::emptyStore({{"theme", "system"}});
    rows = ThemeChoice::rows();
    QVERIFY(!rows[0].current && rows[2].current);
}

void TestLanguageTheme::pickTheme()
{
    Restart restart;
    // Returns true only when the pick is accepted and leads to a restart. Dark is already in force
    // and "sepia" is not a known theme, so neither stores a value.
    QVERIFY(!ThemeChoice::pick("dark", false, restart.fn()));
    QVERIFY(!ThemeChoice::pick("sepia", false, restart.fn()));
    QVERIFY(restart.arguments.isEmpty());
    QVERIFY(SettingsTest::storedKeys().isEmpty());
    QVERIFY(ThemeChoice::pick("light", false, restart.fn()));
    QCOMPARE(QSettings().value("theme").toString(), QStringLiteral("light"));
    // The pick above stored "light", which makes it the current theme, so the recorded list still
    // holds one restart.
    QVERIFY(!ThemeChoice::pick("light", false, restart.fn()));
    QCOMPARE(restart.arguments, QList<QStringList>{(QStringList{"--no-admin-prompt", "--successor"})});
}

void TestLanguageTheme::languageNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("ru") << "ru"
                        << "Русский";
    QTest::newRow("en") << "en"
                        << "English";
    QTest::newRow("known") << "fa"
                           << "فارسی";
    // A code without a known name is shown as it stands.
    QTest::newRow("unknown") << "pt_BR"
                             << "pt_BR";
}

void TestLanguageTheme::languageNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(LanguageList::displayName(code), name);
    // The Settings menu's Language row shows the same name.
    const RowSpec row = SettingsMenu::rows(code)[5];
    // The row is taken by position, so this check catches a reordered menu before the value is
    // compared.
    QCOMPARE(row.id, QStringLiteral("language"));
    QCOMPARE(row.value, name);
}

QTEST_GUILESS_MAIN(TestLanguageTheme)
#include "test-language-theme.moc"
