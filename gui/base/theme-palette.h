// The two colour themes: the token palettes, the tables that fold literal
// colours of older style texts onto them, and the theme in force.
#pragma once

#include <QHash>
#include <QString>

// One colour text per token, "#" and six upper-case hexadecimal digits.
struct ThemePalette
{
    const char* textPrimary;
    const char* textSecondary;
    const char* textTertiary;
    const char* textInverted;
    const char* textAccent;
    const char* textDisabled;
    const char* bgBase;
    const char* bgSurface;
    const char* bgSurfaceAlt;
    const char* bgField;
    const char* bgSelected;
    const char* bgSheet;
    const char* bgPanel;
    const char* bgPanelAlt;
    const char* bgAction;
    const char* bgActionHover;
    const char* bgActionPress;
    const char* bgHoverLayer;
    const char* bgPressLayer;
    const char* bgDdHover;
    const char* bgDdPress;
    const char* borderFaint;
    const char* borderSoft;
    const char* borderMedium;
    const char* borderBold;
    const char* borderEmphasis;
    const char* borderAccent;
    const char* borderField;
    const char* borderFocus;
    const char* accentLight;
    const char* accentDefault;
    const char* accentDark;
    const char* statusDestructive;
    const char* iconDefault;
    const char* iconSecondary;
    const char* iconTertiary;
    const char* iconInverted;
    const char* scrollHandle;
    const char* glow;

    static constexpr int kTokenCount = 39;
    // The token's name at `index` in table order, and this palette's colour for it.
    static const char* tokenName(int index);
    const char* at(int index) const;
};

extern const ThemePalette kDarkPalette;
extern const ThemePalette kLightPalette;

// Set once by loadTheme before the first window exists, read-only afterwards.
extern bool lightTheme;
extern const ThemePalette* activePalette;

// Literal colour remaps, six lower-case hexadecimal digits without "#".
const QHash<QString, QString>& darkRemapTable();
const QHash<QString, QString>& lightRemapTable();
// The table of the theme in force.
const QHash<QString, QString>& themeTable();
