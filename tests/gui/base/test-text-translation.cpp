/*
 * Tests how an interface text is chosen and how language codes map to names and files. t() takes
 * an English source and its Russian twin; an installed translator comes first, then the twin if
 * uiRussian is set, then the English text. TableTranslator plays the part of a loaded translation
 * file and is installed only around the call. uiRussian and the installed translators are shared
 * by the whole process, so a test restores what it changed before it compares. The remaining tests
 * are plain lookups from a language code.
 */
#include "gui/base/text-translation.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

// A translator that knows a few interface texts.
class TableTranslator : public QTranslator
{
public:
    QHash<QString, QString> texts;
    // The context t() has to ask under; otherContextIsIgnored() replaces it to make the lookup
    // miss.
    QString context = QString::fromLatin1(kTranslationContext);

    QString translate(const char* ctx, const char* source, const char*, int) const override
    {
        if (context != QLatin1String(ctx)) return {};
        // A missing text gives a null QString, which Qt takes as no translation and goes on to the
        // next translator or the source text.
        return texts.value(QString::fromUtf8(source));
    }
    // The base class looks at loaded .qm data, and none is loaded here.
    bool isEmpty() const override { return false; }
};

class TestTextTranslation : public QObject
{
    Q_OBJECT
private slots:
    void pick_data();
    void pick();
    void otherContextIsIgnored();
    void localeNames_data();
    void localeNames();
    void nativeNames_data();
    void nativeNames();
    void rightToLeft();
};

void TestTextTranslation::pick_data()
{
    QTest::addColumn<int>("russian");
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("english") << 0 << QString() << QStringLiteral("Enabled");
    QTest::newRow("russian twin") << 1 << QString() << QStringLiteral("Включено");
    QTest::newRow("file wins over twin") << 1 << QStringLiteral("Вкл.") << QStringLiteral("Вкл.");
    QTest::newRow("file wins over english")
        << 0 << QStringLiteral("Aktiviert") << QStringLiteral("Aktiviert");
    // A translation equal to the source counts as none: the twin shows.
    QTest::newRow("file echoes source") << 1 << QStringLiteral("Enabled") << QStringLiteral("Включено");
}

void TestTextTranslation::pick()
{
    QFETCH(int, russian);
    QFETCH(QString, fileText);
    QFETCH(QString, expected);
    TableTranslator translator;
    // An empty fileText means that the row has no translation for this source.
    if (!fileText.isEmpty()) translator.texts.insert(QStringLiteral("Enabled"), fileText);
    QCoreApplication::installTranslator(&translator);
    uiRussian = russian;
    const QString got = t("Enabled", "Включено");
    // Reset before QCOMPARE, which returns from the function on failure and would leave Russian on
    // for the tests that follow.
    uiRussian = 0;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(got, expected);
}

void TestTextTranslation::otherContextIsIgnored()
{
    TableTranslator translator;
    translator.context = QStringLiteral("MainWindow");
    translator.texts.insert(QStringLiteral("Enabled"), QStringLiteral("Aktiviert"));
    QCoreApplication::installTranslator(&translator);
    const QString got = t("Enabled", "Включено");
    QCoreApplication::removeTranslator(&translator);
    // uiRussian is 0 here, so with the translator passed over, the English source is left.
    QCOMPARE(got, QStringLiteral("Enabled"));
}

void TestTextTranslation::localeNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("locale");
    QTest::newRow("ru") << "ru"
                        << "ru_RU";
    QTest::newRow("de") << "de"
                        << "de";
    QTest::newRow("ru_RU") << "ru_RU"
                           << "ru_RU";
    // The match on ru is case-sensitive; a code that does not match comes back unchanged.
    QTest::newRow("RU is not ru") << "RU"
                                  << "RU";
}

void TestTextTranslation::localeNames()
{
    QFETCH(QString, code);
    QFETCH(QString, locale);
    QCOMPARE(localeName(code), locale);
    // The file name uses the locale and not the code: ru leads to a name ending in _ru_RU.qm.
    QCOMPARE(translationFilePath(QStringLiteral("/opt/orvo"), code),
             QStringLiteral("/opt/orvo/translations/orvo_%1.qm").arg(locale));
}

// Expected names as code points, so a wrong letter in the table shows.
void TestTextTranslation::nativeNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("ar") << "ar" << QString::fromUtf16(u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629");
    QTest::newRow("fa") << "fa" << QString::fromUtf16(u"\u0641\u0627\u0631\u0633\u06CC");
    QTest::newRow("hi") << "hi" << QString::fromUtf16(u"\u0939\u093F\u0928\u094D\u0926\u0940");
    QTest::newRow("my") << "my" << QString::fromUtf16(u"\u1019\u103C\u1014\u103A\u1019\u102C");
    QTest::newRow("tr") << "tr" << QString::fromUtf16(u"T\u00FCrk\u00E7e");
    QTest::newRow("ur") << "ur" << QString::fromUtf16(u"\u0627\u0631\u062F\u0648");
    QTest::newRow("vi") << "vi" << QString::fromUtf16(u"Ti\u1EBFng Vi\u1EC7t");
    QTest::newRow("zh") << "zh" << QString::fromUtf16(u"\u4E2D\u6587");
    // A code without an entry comes back as it went in, so the caller has to supply the names for
    // en and ru.
    QTest::newRow("en is the caller's") << "en"
                                        << "en";
    QTest::newRow("ru is the caller's") << "ru"
                                        << "ru";
    QTest::newRow("unknown") << "xx"
                             << "xx";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTextTranslation::nativeNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(nativeLanguageName(code), name);
}

void TestTextTranslation::rightToLeft()
{
    // The code itself is the failure message, as the loop would not tell which one failed.
    for (const char* code : {"ar", "fa", "ur"})
        QVERIFY2(isRightToLeftLanguage(QString::fromLatin1(code)), code);
    for (const char* code : {"en", "ru", "he", "my", ""})
        QVERIFY2(!isRightToLeftLanguage(QString::fromLatin1(code)), code);
}

QTEST_GUILESS_MAIN(TestTextTranslation)
#include "test-text-translation.moc"
