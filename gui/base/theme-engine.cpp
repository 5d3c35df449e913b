#include "gui/base/theme-engine.h"

#include "gui/base/text-translation.h"
#include "platform/desktop-color-scheme.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kBlackKey = QStringLiteral("000000");

// Overlay tints drawn in near-white or near-black turn into black tints on light.
bool isLightTint(const QString& key)
{
    return lightTheme && (key == QLatin1String("fafafa") || key == QLatin1String("09090b"));
}

// Copies the text between matches and appends `replace` of each match.
template <typename Replace>
QString replaceEach(const QString& text, const QRegularExpression& pattern, Replace replace)
{
    QString out;
    out.reserve(text.size() + 32);
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += replace(match);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString remapEightDigit(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("#([0-9A-Fa-f]{8})(?![0-9A-Fa-f])"));
    return replaceEach(text, pattern, [](const QRegularExpressionMatch& m) {
        const QString digits = m.captured(1).toLower();
        QString key = digits.mid(2);
        if (isLightTint(key))
            key = kBlackKey;
        else
            key = themeTable().value(key, key);
        return QLatin1Char('#') + digits.left(2) + key;
    });
}

QString remapSixDigit(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("#([0-9A-Fa-f]{6})(?![0-9A-Fa-f])"));
    return replaceEach(text, pattern, [](const QRegularExpressionMatch& m) {
        const auto hit = themeTable().constFind(m.captured(1).toLower());
        return hit == themeTable().constEnd() ? m.captured(0) : QLatin1Char('#') + *hit;
    });
}

QString remapRgba(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("rgba\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)"));
    return replaceEach(text, pattern, [](const QRegularExpressionMatch& m) {
        QString key;
        for (int i = 1; i <= 3; ++i) {
            bool ok = false;
            const uint channel = m.captured(i).toUInt(&ok);
            // A channel that is no number up to 255 is no colour the tables know:
            // leave the text alone.
            if (!ok || channel > 255) return m.captured(0);
            key += QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0'));
        }
        key = isLightTint(key) ? kBlackKey : themeTable().value(key, key);
        QString out = QStringLiteral("rgba(");
        for (int i = 0; i < 3; ++i)
            out += QString::number(key.mid(i * 2, 2).toUInt(nullptr, 16)) + QLatin1Char(',');
        return out + m.captured(4) + QLatin1Char(')');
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
    static const QRegularExpression pattern(QStringLiteral("(?<![-\\w])(color\\s*:\\s*)#([0-9A-Fa-f]{6})"));
    return replaceEach(text, pattern, [](const QRegularExpressionMatch& m) {
        const auto hit = shades.constFind(m.captured(2).toLower());
        return hit == shades.constEnd() ? m.captured(0) : m.captured(1) + QLatin1Char('#') + *hit;
    });
}

QString softenRadii(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("border-radius:\\s*(\\d+)px"));
    return replaceEach(text, pattern, [](const QRegularExpressionMatch& m) {
        bool ok = false;
        int radius = m.captured(1).toInt(&ok);
        // Too long for an int: written back as it stood, not as 0.
        if (!ok) return QStringLiteral("border-radius:%1px").arg(m.captured(1));
        if (radius == 16)
            radius = 14;
        else if (radius == 12)
            radius = 10;
        return QStringLiteral("border-radius:%1px").arg(radius);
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
