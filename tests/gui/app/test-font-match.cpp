// The program's own FcFontMatch must answer exactly as fontconfig's does,
// for every font of this machine and the program's own fonts.
#include "gui/app/font-match.h"

#include <QDir>
#include <QSet>
#include <QTest>

#include <dlfcn.h>

namespace {

// One variation of the request made for each font. Its name only labels a failure.
struct Request
{
    const char* name;
    const char* family; // null: the font's own family
    int weight;         // -1: none asked
    double pixelSize;
    bool upperCaseFile;
};

// Qt's request: the face's family, file, index and size, substituted as Qt
// does before it asks for the match.
FcPattern* qtPattern(FcPattern* font, const Request& request)
{
    // The caller owns the returned pattern and must destroy it. The strings read from the font
    // stay the font's; adding them to the pattern copies them.
    FcPattern* pattern = FcPatternCreate();
    FcChar8* family = nullptr;
    if (request.family)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family));
    else if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
        FcPatternAddString(pattern, FC_FAMILY, family);
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        QByteArray name(reinterpret_cast<const char*>(file));
        // The whole path is raised, not just the file name, so on a case-sensitive file system it
        // no longer spells the font's real path.
        if (request.upperCaseFile) name = name.toUpper();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(name.constData()));
    }
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        FcPatternAddInteger(pattern, FC_INDEX, index);
    // A weight has to be in place before the substitutions, because FcDefaultSubstitute fills in
    // what the pattern still lacks.
    if (request.weight >= 0) FcPatternAddInteger(pattern, FC_WEIGHT, request.weight);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, request.pixelSize);
    // Configuration rules come first and defaults second, the order fontconfig expects before a
    // match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// Accepts null, since a match may give no font. The unparsed text is copied into a QString before
// it is freed.
QString describe(FcPattern* pattern)
{
    if (!pattern) return QStringLiteral("(none)");
    FcChar8* text = FcNameUnparse(pattern);
    const QString out = QString::fromUtf8(reinterpret_cast<const char*>(text));
    FcStrFree(text);
    return out;
}

// Both matches of one pattern; empty when they agree.
QString disagreement(FcPattern* pattern)
{
    FcResult ours = FcResultNoMatch;
    FcResult all = FcResultNoMatch;
    // This call goes through the public symbol, whose binding initTestCase checks, while the next
    // one asks for a match over the full sets. Both get the same prepared pattern, so a difference
    // can only come from the matching.
    FcPattern* narrowed = FcFontMatch(nullptr, pattern, &ours);
    FcPattern* everyFont = FontMatch::matchAmongAll(nullptr, pattern, &all);
    QString out;
    // Result codes are compared first, then whether a font came back, and the patterns themselves
    // only when both exist.
    if (ours != all || bool(narrowed) != bool(everyFont) ||
        (narrowed && !FcPatternEqual(narrowed, everyFont)))
        out = describe(pattern) + QStringLiteral("\n  ours: ") + describe(narrowed) +
              QStringLiteral("\n  all:  ") + describe(everyFont);
    // Both matches belong to the caller, and are released only after describe has read them.
    if (narrowed) FcPatternDestroy(narrowed);
    if (everyFont) FcPatternDestroy(everyFont);
    return out;
}

// Lists the system fonts, then those added by the program. The patterns are borrowed from the
// configuration's sets, so callers must not destroy them, and must not use them after those sets
// change. A set that is absent is skipped.
QList<FcPattern*> everyFont()
{
    QList<FcPattern*> fonts;
    for (const FcSetName which : {FcSetSystem, FcSetApplication})
        if (const FcFontSet* set = FcConfigGetFonts(nullptr, which))
            for (int i = 0; i < set->nfont; ++i)
                fonts << set->fonts[i];
    return fonts;
}

} // namespace

// initTestCase adds the program's fonts to the current configuration once, and the later tests
// rely on them being there.
class TestFontMatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAnswerForEveryFont();
    void leftToFontconfig_data();
    void leftToFontconfig();
    void narrowsToTheFontsOfTheFile();
};

void TestFontMatch::initTestCase()
{
    QVERIFY(FcInit());
    // The program's fonts join as Qt adds them: in the application set, one
    // of them variable, with named instances sharing its file.
    const QDir fonts(QStringLiteral(ORVO_BIN_DIR "/fonts"));
    // The variable font is checked by name because two of the tests below use its path directly.
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")});
    QVERIFY(files.contains(QStringLiteral("InterVariable.ttf")));
    for (const QString& file : files)
        QVERIFY(FcConfigAppFontAddFile(
            nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(fonts.filePath(file)).constData())));
    // The default lookup order must find the same function this test calls, so that a library
    // resolving FcFontMatch by name gets that one too.
    QVERIFY(::dlsym(RTLD_DEFAULT, "FcFontMatch") == reinterpret_cast<void*>(&FcFontMatch));
}

void TestFontMatch::sameAnswerForEveryFont()
{
    // The rows vary one thing at a time around the first: a heavier weight, a family that may not
    // belong to the file, and a path whose case is changed.
    const Request requests[] = {
        {"as Qt asks", nullptr, -1, 13, false},
        {"heavier than the face", nullptr, FC_WEIGHT_BOLD, 16, false},
        {"another family", "Inter", FC_WEIGHT_SEMIBOLD, 18, false},
        {"file in upper case", nullptr, -1, 13, true},
    };
    const QList<FcPattern*> fonts = everyFont();
    // Guards against passing on an almost empty machine, where the loop would compare next to
    // nothing.
    QVERIFY(fonts.size() > 10);
    QStringList wrong;
    QSet<QByteArray> files;
    for (FcPattern* font : fonts) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
            files << QByteArray(reinterpret_cast<char*>(file));
        for (const Request& request : requests) {
            FcPattern* pattern = qtPattern(font, request);
            const QString differs = disagreement(pattern);
            // Disagreements are collected instead of failing at once, so the pattern is destroyed
            // on each pass and one run shows several cases.
            if (!differs.isEmpty())
                wrong << QString::fromLatin1(request.name) + QStringLiteral(": ") + differs;
            FcPatternDestroy(pattern);
        }
    }
    // Counted apart from the fonts, because one file can hold many faces or named instances.
    QVERIFY(files.size() > 10);
    // Only the first five are printed; each one carries three full patterns.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(u'\n')));
}

// Each row is a pattern that fontsOfFile must decline by returning null. The last one names a real
// file too, yet two file values are still not narrowed.
void TestFontMatch::leftToFontconfig_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::newRow("no file") << QByteArrayList{};
    QTest::newRow("a file no font has") << QByteArrayList{"/nowhere/none.ttf"};
    QTest::newRow("a glob") << QByteArrayList{"*/InterVariable.ttf"};
    QTest::newRow("two files") << QByteArrayList{"/nowhere/none.ttf",
                                                 ORVO_BIN_DIR "/fonts/InterVariable.ttf"};
}

// What cannot be narrowed goes to fontconfig whole, and answers the same.
void TestFontMatch::leftToFontconfig()
{
    QFETCH(QByteArrayList, files);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Inter"));
    for (const QByteArray& file : files)
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    QVERIFY(!FontMatch::fontsOfFile(nullptr, pattern));
    const QString differs = disagreement(pattern);
    // Destroyed before the check, which returns from the function when it fails.
    FcPatternDestroy(pattern);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// The narrowed set holds the fonts of that file and nothing else, so the
// match is really spared the other fonts.
void TestFontMatch::narrowsToTheFontsOfTheFile()
{
    const QByteArray file = ORVO_BIN_DIR "/fonts/InterVariable.ttf";
    // The expected number is counted from the configuration itself, so it holds however many named
    // instances fontconfig lists for the variable font.
    int ofTheFile = 0;
    for (FcPattern* font : everyFont()) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &name) == FcResultMatch &&
            file == reinterpret_cast<char*>(name))
            ++ofTheFile;
    }
    QVERIFY(ofTheFile >= 1);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.constData()));
    FcFontSet* narrowed = FontMatch::fontsOfFile(nullptr, pattern);
    FcPatternDestroy(pattern);
    QVERIFY(narrowed);
    // The count is saved because the set is freed before the comparison, which may leave the
    // function early.
    const int count = narrowed->nfont;
    FcFontSetDestroy(narrowed);
    QCOMPARE(count, ofTheFile);
}

// No application object is created, so the tests work on fontconfig directly, without a Qt GUI
// running.
QTEST_APPLESS_MAIN(TestFontMatch)
#include "test-font-match.moc"
