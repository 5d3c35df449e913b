/*
 * Prepares language, fonts and style sheet. The language step settles uiLanguage and uiRussian,
 * which later texts depend on, and the font step takes the language as an argument. Font files go
 * through addFont(), whose cache is shared by the three family lookups. The style sheet is built
 * afresh from the rule table for the palette given.
 */
#include "gui/shell/interface-startup.h"

#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/shell/interface-logs.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QSettings>
#include <QTranslator>

namespace {

// The application style sheet, 33 rules joined with nothing between them;
// "@name@" is a theme token.
const char* const kStyleRules[] = {
    "QWidget { background-color: @bgBase@; color: @textPrimary@; }",
    "QToolTip { background-color: @bgSurface@; color: @textPrimary@; border: 1px solid @borderSoft@; }",
    "QLabel#pageTitle { font-size: 18px; font-weight: 600; color: @textPrimary@; }",
    "QLabel#muted { color: @textTertiary@; font-size: 12px; }",
    "QLabel#telemetry { color: @textTertiary@; font-size: 12px; }",
    "QPushButton { background-color: @bgSurface@; color: @textSecondary@; border: 1px solid @borderSoft@; "
    "border-radius: 16px; padding: 10px 16px; font-size: 16px; font-weight: 600; outline: none; }",
    "QPushButton:hover { background-color: @bgSurfaceAlt@; border: 1px solid @borderBold@; }",
    "QPushButton:pressed { background-color: @bgPanel@; }",
    "QPushButton:disabled { color: @textDisabled@; border: 1px solid @borderSoft@; }",
    "QToolButton:pressed { background-color: rgba(250,250,250,26); }",
    "QPushButton#primaryPill { background-color: qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,"
    "stop:1 @accentDefault@); color: #0A0A0B; border: none; border-radius: 8px; font-size: 16px; "
    "font-weight: 600; min-height: 24px; padding: 12px 16px; outline: none; }",
    "QPushButton#primaryPill:hover { background-color: @accentLight@; }",
    "QPushButton#primaryPill:pressed { background-color: @accentDefault@; }",
    "QLineEdit, QComboBox, QListWidget, QPlainTextEdit { background-color: @bgField@; color: @textPrimary@; "
    "border: 1px solid @borderBold@; border-radius: 16px; padding: 10px 14px; font-size: 16px; outline: "
    "none; }",
    "QLineEdit:focus, QComboBox:focus { border: 2px solid @borderFocus@; }",
    "QComboBox QAbstractItemView { background-color: @bgSurface@; color: @textPrimary@; "
    "selection-background-color: @bgSelected@; border: 1px solid @borderSoft@; }",
    "QListWidget::item { padding: 6px; }",
    "QListWidget::item:selected { background-color: @bgSelected@; }",
    "QPlainTextEdit { font-family: 'Consolas'; font-size: 12px; color: @textPrimary@; }",
    "QScrollBar:vertical { background: transparent; width: 4px; margin: 1px; }",
    "QScrollBar::handle:vertical { background: @scrollHandle@; border-radius: 2px; min-height: 30px; }",
    "QScrollBar:horizontal { height: 0; }",
    "QScrollBar::handle:horizontal { width: 0; }",
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }",
    "QPushButton#secondaryPill { background-color: qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @bgAction@,"
    "stop:1 @textSecondary@); color: @textInverted@; border: none; border-radius: 8px; font-size: 16px; "
    "font-weight: 600; min-height: 24px; padding: 12px 16px; outline: none; }",
    "QPushButton#secondaryPill:hover { background-color: @bgAction@; }",
    "QPushButton#secondaryPill:pressed { background-color: @textSecondary@; }",
    "QFrame#ddRow { background-color: @bgSurface@; border: none; border-radius: 16px; }",
    "QFrame#ddRow:hover { background-color: @bgDdHover@; }",
    "QFrame#ddRow[pressed=\"true\"] { background-color: @bgDdPress@; }",
    "QFrame#usersSearch { background-color: @bgField@; border: 1px solid @borderField@; border-radius: 16px; "
    "}",
    "QFrame#usersSearch[focused=\"true\"] { border: 2px solid @borderFocus@; }",
    "QLineEdit#usersSearchEdit { background: transparent; border: none; color: @textPrimary@; font-size: "
    "16px; "
    "outline: none; }",
};
// Neighbouring string literals merge, so a comma forgotten between two rules would silently join
// them into one entry. The count catches that, and has to change when a rule is added or removed.
static_assert(std::size(kStyleRules) == 33);

// The outcome of one registration; families stays empty when it failed, so a lookup by name simply
// finds nothing.
struct AddedFont
{
    bool added = false;
    QStringList families;
};

// Each file is registered once; asking again gives what the first time gave.
AddedFont addFont(const QString& path)
{
    // Failures are kept too, so a file that did not load is not tried again in this process. The
    // directory scan in secondaryFamily() can meet files that were already registered by name; the
    // cache keeps them from being registered twice.
    static QHash<QString, AddedFont> added;
    const auto known = added.constFind(path);
    if (known != added.constEnd()) return *known;
    const int id = QFontDatabase::addApplicationFont(path);
    const AddedFont font = id < 0 ? AddedFont{} : AddedFont{true, QFontDatabase::applicationFontFamilies(id)};
    added.insert(path, font);
    return font;
}

QString primaryFamily(const QString& dir)
{
    const AddedFont inter = addFont(dir + QStringLiteral("/InterVariable.ttf"));
    if (inter.families.contains(QStringLiteral("Inter"))) return QStringLiteral("Inter");
    // The file's first family stands in when none is called "Inter"; value(0) gives an empty
    // string if the file did not load.
    return inter.families.value(0);
}

// Tries the variable font first and scans the folder only if that fails. The scan registers each
// .ttf it passes until one offers "PT Root UI", and those fonts stay registered. The folder's
// order does not affect the name returned.
QString secondaryFamily(const QString& dir)
{
    const AddedFont variable = addFont(dir + QStringLiteral("/pt-root-ui_vf.ttf"));
    if (variable.families.contains(QStringLiteral("PT Root UI VF"))) return QStringLiteral("PT Root UI VF");
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        if (addFont(dir + QLatin1Char('/') + file).families.contains(QStringLiteral("PT Root UI")))
            return QStringLiteral("PT Root UI");
    }
    return {};
}

QString addMyanmarFamily(const QString& dir)
{
    const AddedFont myanmar = addFont(dir + QStringLiteral("/NotoSansMyanmar-Variable.ttf"));
    if (myanmar.families.contains(QStringLiteral("Noto Sans Myanmar")))
        return QStringLiteral("Noto Sans Myanmar");
    return myanmar.families.value(0);
}

} // namespace

// The translator stays the caller's and must live as long as it is installed. Qt asks the most
// recently installed translator first, hence the order of the two loaders.
bool loadPluralForms(QTranslator* translator, const QString& appDir)
{
    if (!translator->load(translationFilePath(appDir, QStringLiteral("en")))) return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

void loadInterfaceLanguage(QTranslator* translator, const QString& appDir)
{
    uiLanguage = QSettings().value(QStringLiteral("lang"), QStringLiteral("en")).toString();
    uiRussian = uiLanguage == QLatin1String("ru") ? 1 : 0;
    if (uiLanguage != QLatin1String("en")) {
        const QString path = translationFilePath(appDir, uiLanguage);
        // Judged by load: a file without finished translations still counts.
        if (translator->load(path)) {
            QCoreApplication::installTranslator(translator);
            bootLog(QStringLiteral("uni141: loaded orvo_%1.qm").arg(localeName(uiLanguage)));
        } else {
            // Logged before the reset below, while uiLanguage still names the language that
            // failed.
            bootLog(QStringLiteral("uni141: orvo_%1.qm NOT found at %2").arg(localeName(uiLanguage), path));
            // Both globals go back together so they match the texts really shown. With "fa" stored
            // and no file, the interface becomes English and keeps its left-to-right layout. The
            // stored "lang" is untouched, so the next start tries it again.
            uiLanguage = QStringLiteral("en");
            uiRussian = 0;
        }
    }
    if (isRightToLeftLanguage(uiLanguage)) QGuiApplication::setLayoutDirection(Qt::RightToLeft);
}

QFont loadApplicationFonts(const QString& dir, const QString& language)
{
    QFont font(QStringLiteral("Segoe UI"), 10);
    const QString primary = primaryFamily(dir);
    // Looked up even when Inter was found, so the PT Root UI fonts are registered in either case.
    const QString secondary = secondaryFamily(dir);
    if (!primary.isEmpty())
        font.setFamily(primary);
    else if (!secondary.isEmpty())
        font.setFamily(secondary);
    const QString myanmar = addMyanmarFamily(dir);
    OrvoUi::setMyanmarFamily(myanmar);
    if (!myanmar.isEmpty()) {
        // Read before setFamilies() changes it. The list is an order of preference: with Inter
        // loaded, "my" gives Myanmar then Inter, other languages Inter then Myanmar, whose face
        // then serves characters Inter lacks.
        const QString current = font.family();
        if (language == QLatin1String("my"))
            font.setFamilies({myanmar, current});
        else if (current != myanmar)
            font.setFamilies({current, myanmar});
        bootLog(QStringLiteral("uni142: Myanmar face ") + myanmar);
    }
    return font;
}

QString applicationStyleSheet(const ThemePalette& palette)
{
    QString sheet;
    // Joined in table order, which matters: between equally specific rules the later one wins, so
    // :pressed has to follow :hover for a button that is both.
    for (const char* rule : kStyleRules)
        sheet += QString::fromUtf8(rule);
    // Matches this exact spelling only: the 16 px corners of QPushButton become 8 px, while the
    // scroll handle keeps its 2 px.
    return resolveTokens(sheet, palette)
        .replace(QStringLiteral("border-radius: 16px"), QStringLiteral("border-radius: 8px"));
}
