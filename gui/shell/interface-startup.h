// The steps of the interface's start-up that prepare the process before the
// main window exists: language, fonts and the application style sheet.
#pragma once

#include <QFont>
#include <QString>

class QTranslator;
struct ThemePalette;

// From the setting "lang": fixes uiLanguage and uiRussian, loads and installs
// `translator` from "translations/" under `appDir` (back to English when the
// file does not load) and lays the application out right to left for ar, fa
// and ur when their file loaded.
void loadInterfaceLanguage(QTranslator* translator, const QString& appDir);
// Installs the English plural forms of counted texts ("1 server", "2 servers")
// from "translations/orvo_en.qm" under `appDir`; install it before the
// language's file, which then goes first. False when the file does not load.
bool loadPluralForms(QTranslator* translator, const QString& appDir);

// Registers the fonts of `fontsDir` and returns the application font: Inter
// (or a PT Root UI family), else the base font; the Myanmar face joins its
// families (first for the language "my") and is kept in OrvoUi::myanmarFamily.
QFont loadApplicationFonts(const QString& fontsDir, const QString& language);

// The application-wide style sheet in `palette`'s colours, with 8 px corners
// where the template says 16 px.
QString applicationStyleSheet(const ThemePalette& palette);
