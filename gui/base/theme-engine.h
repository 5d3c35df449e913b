// Styling through the theme in force: style texts carry "@token@" names and
// literal colours of older texts; `themed` turns them into the active theme's
// colours, `tc` does the same for one painted colour.
#pragma once

#include "gui/base/theme-palette.h"

#include <QColor>
#include <QString>

// Every "@token@" replaced by that palette's colour text.
QString resolveTokens(const QString& text, const ThemePalette& palette);

// The fully themed text: literal colours remapped, tokens of `activePalette`,
// radii 16px and 12px softened to 14px and 10px.
QString themed(const QString& text);

// `color` through the remap table of the theme in force; alpha kept.
QColor tc(const QColor& color);

// Setting "theme": "dark", "light" or "system"; "dark" when absent.
QString themeSetting();

// The translated name of the current setting.
QString themeDisplayName();

// Fixes `lightTheme` and `activePalette` from the setting; "system" asks the desktop.
void loadTheme();

// A transparent background for the named page followed by the push-button styles.
QString transparentPageQss(const QString& objectName);
