#include "gui/base/theme-engine.h"

#include "gui/base/text-translation.h"
#include "platform/desktop-color-scheme.h"

#include <QHash>
#include <QSettings>

namespace {

const QString kBlackKey = QStringLiteral("000000");

// Overlay tints drawn in near-white or near-black turn into black tints on light.
bool isLightTint(const QString& key)
{
    return lightTheme && (key == QLatin1String("fafafa") || key == QLatin1String("09090b"));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHex(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isWord(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

// The end of the run of characters from `at` that `in` accepts.
template <typename Accept> qsizetype runEnd(QStringView text, qsizetype at, Accept in)
{
    while (at < text.size() && in(text.at(at)))
        ++at;
    return at;
}

// One scan from the left: where `match` finds what it rewrites at a position
// (it gives the end of the match, or -1 for none) its replacement goes in and
// the scan goes on after it. Sheets are themed again and again, so no pattern
// engine: a plain walk is a fraction of the cost.
template <typename Match> QString replaceEach(const QString& text, Match match)
{
    const QStringView view(text);
    QString out;
    qsizetype last = 0;
    QString replacement;
    for (qsizetype at = 0; at < view.size();) {
        const qsizetype end = match(view, at, &replacement);
        if (end < 0) {
            ++at;
            continue;
        }
        if (last == 0) out.reserve(text.size() + 32);
        out += view.sliced(last, at - last);
        out += replacement;
        last = at = end;
    }
    if (last == 0) return text;
    out += view.sliced(last);
    return out;
}

// "#" and exactly `digits` hex digits, no more: the end, or -1.
qsizetype hexColourEnd(QStringView text, qsizetype at, qsizetype digits)
{
    if (text.at(at) != QLatin1Char('#')) return -1;
    const qsizetype end = runEnd(text, at + 1, isHex);
    return end - at - 1 == digits ? end : -1;
}

QString remapEightDigit(const QString& text)
{
    return replaceEach(text, [](QStringView view, qsizetype at, QString* out) {
        const qsizetype end = hexColourEnd(view, at, 8);
        if (end < 0) return end;
        const QString digits = view.sliced(at + 1, 8).toString().toLower();
        QString key = digits.mid(2);
        if (isLightTint(key))
            key = kBlackKey;
        else
            key = themeTable().value(key, key);
        *out = QLatin1Char('#') + digits.left(2) + key;
        return end;
    });
}

QString remapSixDigit(const QString& text)
{
    return replaceEach(text, [](QStringView view, qsizetype at, QString* out) {
        const qsizetype end = hexColourEnd(view, at, 6);
        if (end < 0) return end;
        const auto hit = themeTable().constFind(view.sliced(at + 1, 6).toString().toLower());
        *out = hit == themeTable().constEnd() ? view.sliced(at, 7).toString() : QLatin1Char('#') + *hit;
        return end;
    });
}

QString remapRgba(const QString& text)
{
    return replaceEach(text, [](QStringView view, qsizetype at, QString* out) -> qsizetype {
        if (!view.sliced(at).startsWith(QLatin1String("rgba("))) return -1;
        // Four runs of digits, with blanks around each and commas between.
        QStringView channels[4];
        qsizetype pos = at + 5;
        for (int i = 0; i < 4; ++i) {
            pos = runEnd(view, pos, isSpace);
            const qsizetype digitsEnd = runEnd(view, pos, isDigit);
            if (digitsEnd == pos) return -1;
            channels[i] = view.sliced(pos, digitsEnd - pos);
            pos = runEnd(view, digitsEnd, isSpace);
            const QLatin1Char separator(i < 3 ? ',' : ')');
            if (pos >= view.size() || view.at(pos) != separator) return -1;
            ++pos;
        }
        QString key;
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const uint channel = channels[i].toUInt(&ok);
            // A channel that is no number up to 255 is no colour the tables know:
            // leave the text alone.
            if (!ok || channel > 255) {
                *out = view.sliced(at, pos - at).toString();
                return pos;
            }
            key += QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0'));
        }
        key = isLightTint(key) ? kBlackKey : themeTable().value(key, key);
        QString rgba = QStringLiteral("rgba(");
        for (int i = 0; i < 3; ++i)
            rgba += QString::number(key.mid(i * 2, 2).toUInt(nullptr, 16)) + QLatin1Char(',');
        *out = rgba + channels[3].toString() + QLatin1Char(')');
        return pos;
    });
}

// On the light theme the accent and the red read as text only a shade darker
// than they fill: a text colour (not a background or border) takes that shade.
QString darkenLightText(const QString& text)
{
    static const QHash<QString, QString> shades = {
        {QStringLiteral("d97706"), QStringLiteral("b45309")},
        {QStringLiteral("d93036"), QStringLiteral("c42b31")},
    };
    return replaceEach(text, [](QStringView view, qsizetype at, QString* out) -> qsizetype {
        // "color" as a property of its own, not the end of "background-color".
        if (!view.sliced(at).startsWith(QLatin1String("color"))) return -1;
        if (at > 0 && (view.at(at - 1) == QLatin1Char('-') || isWord(view.at(at - 1)))) return -1;
        qsizetype pos = runEnd(view, at + 5, isSpace);
        if (pos >= view.size() || view.at(pos) != QLatin1Char(':')) return -1;
        pos = runEnd(view, pos + 1, isSpace);
        if (pos >= view.size() || view.at(pos) != QLatin1Char('#')) return -1;
        if (runEnd(view, pos + 1, isHex) - pos - 1 < 6) return -1;
        const qsizetype end = pos + 7;
        const auto hit = shades.constFind(view.sliced(pos + 1, 6).toString().toLower());
        *out = hit == shades.constEnd() ? view.sliced(at, end - at).toString()
                                        : view.sliced(at, pos - at).toString() + QLatin1Char('#') + *hit;
        return end;
    });
}

QString softenRadii(const QString& text)
{
    return replaceEach(text, [](QStringView view, qsizetype at, QString* out) -> qsizetype {
        if (!view.sliced(at).startsWith(QLatin1String("border-radius:"))) return -1;
        const qsizetype digitsAt = runEnd(view, at + 14, isSpace);
        const qsizetype digitsEnd = runEnd(view, digitsAt, isDigit);
        if (digitsEnd == digitsAt || !view.sliced(digitsEnd).startsWith(QLatin1String("px"))) return -1;
        const QStringView digits = view.sliced(digitsAt, digitsEnd - digitsAt);
        bool ok = false;
        int radius = digits.toInt(&ok);
        // Too long for an int: written back as it stood, not as 0.
        if (!ok) {
            *out = QStringLiteral("border-radius:%1px").arg(digits);
            return digitsEnd + 2;
        }
        if (radius == 16)
            radius = 14;
        else if (radius == 12)
            radius = 10;
        *out = QStringLiteral("border-radius:%1px").arg(radius);
        return digitsEnd + 2;
    });
}

const char kPushButtonSheet[] =
    "QPushButton{background-color:@bgSurface@;color:@textSecondary@;border:1px solid @borderSoft@;"
    "border-radius:16px;padding:10px 16px;font-size:16px;font-weight:600;outline:none;}"
    "QPushButton:hover{background-color:@bgSurfaceAlt@;border:1px solid @borderBold@;}"
    "QPushButton:pressed{background-color:@bgPanel@;}"
    "QPushButton:disabled{color:@textDisabled@;border:1px solid @borderSoft@;}"
    "QPushButton#primaryPill{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,"
    "stop:1 @accentDefault@);color:#0A0A0B;border:none;border-radius:8px;font-size:16px;font-weight:600;"
    "min-height:24px;padding:12px 16px;outline:none;}"
    "QPushButton#primaryPill:hover{background-color:@accentLight@;}"
    "QPushButton#primaryPill:pressed{background-color:@accentDefault@;}"
    "QPushButton#secondaryPill{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @bgAction@,"
    "stop:1 @textSecondary@);color:@textInverted@;border:none;border-radius:8px;font-size:16px;"
    "font-weight:600;min-height:24px;padding:12px 16px;outline:none;}"
    "QPushButton#secondaryPill:hover{background-color:@bgAction@;}"
    "QPushButton#secondaryPill:pressed{background-color:@textSecondary@;}";

} // namespace

// One pass: from each '@', a name up to the next '@' that is a token is
// replaced; any other '@' is kept and the search goes on from the next one.
QString resolveTokens(const QString& text, const ThemePalette& palette)
{
    static const QHash<QString, int> tokens = [] {
        QHash<QString, int> names;
        for (int i = 0; i < ThemePalette::kTokenCount; ++i)
            names.insert(QString::fromLatin1(ThemePalette::tokenName(i)), i);
        return names;
    }();
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0;) {
        const qsizetype end = text.indexOf(QLatin1Char('@'), at + 1);
        if (end < 0) break;
        const auto token = tokens.constFind(text.sliced(at + 1, end - at - 1));
        if (token == tokens.constEnd()) {
            at = end;
            continue;
        }
        out += QStringView(text).sliced(from, at - from);
        out += QLatin1String(palette.at(*token));
        from = end + 1;
        at = text.indexOf(QLatin1Char('@'), from);
    }
    out += QStringView(text).sliced(from);
    return out;
}

// Tokens go in after the colour remaps: the palettes are already final, and the
// light table would fold the light surface #FAFAFA onto near-black.
QString themed(const QString& text)
{
    // Pages theme the same few sheets again and again; the answers hold for as
    // long as the theme does.
    struct Memo
    {
        const ThemePalette* palette = nullptr;
        bool light = false;
        QHash<QString, QString> sheets;
    };
    constexpr qsizetype kMemoLimit = 1024;
    thread_local Memo memo;
    if (memo.palette != activePalette || memo.light != lightTheme) memo = {activePalette, lightTheme, {}};
    if (const auto hit = memo.sheets.constFind(text); hit != memo.sheets.constEnd()) return *hit;
    QString out = remapEightDigit(text);
    out = remapSixDigit(out);
    out = remapRgba(out);
    out = resolveTokens(out, *activePalette);
    if (lightTheme) out = darkenLightText(out);
    out = softenRadii(out);
    if (memo.sheets.size() >= kMemoLimit) memo.sheets.clear();
    memo.sheets.insert(text, out);
    return out;
}

QColor tc(const QColor& color)
{
    const QString key = QStringLiteral("%1%2%3")
                            .arg(color.red(), 2, 16, QLatin1Char('0'))
                            .arg(color.green(), 2, 16, QLatin1Char('0'))
                            .arg(color.blue(), 2, 16, QLatin1Char('0'));
    const auto hit = themeTable().constFind(key);
    if (hit == themeTable().constEnd()) return color;
    QColor mapped(QLatin1Char('#') + *hit);
    mapped.setAlpha(color.alpha());
    return mapped;
}

QString themeSetting()
{
    return QSettings().value(QStringLiteral("theme"), QStringLiteral("dark")).toString();
}

QString themeDisplayName()
{
    const QString setting = themeSetting();
    if (setting == QLatin1String("light")) return t("Light", "Светлая");
    if (setting == QLatin1String("system")) return t("System", "Системная");
    return t("Dark", "Тёмная");
}

void loadTheme()
{
    const QString setting = themeSetting();
    if (setting == QLatin1String("light"))
        lightTheme = true;
    else if (setting == QLatin1String("system"))
        lightTheme = OrvoPlatform::appsUseLightTheme() != 0;
    else
        lightTheme = false;
    activePalette = lightTheme ? &kLightPalette : &kDarkPalette;
}

QString transparentPageQss(const QString& objectName)
{
    return QStringLiteral("#%1{background:transparent;}").arg(objectName) +
           themed(QString::fromLatin1(kPushButtonSheet));
}
