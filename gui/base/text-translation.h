// Every user-visible text exists twice, English and Russian, where it is used;
// further languages come from translation files beside the program.
#pragma once

#include <QString>

// The interface language code (setting "lang"); "en" when its file did not load.
extern QString uiLanguage;
// 1 when the interface language is Russian and its translation file loaded.
extern int uiRussian;

// The context every interface text is translated in.
inline constexpr char kTranslationContext[] = "OrvoUi";

// The text to show: the installed translators' text for `en` when they know it,
// else the Russian twin while the interface is Russian, else `en`. Both UTF-8.
QString t(const char* en, const char* ru);

// A text with a count: `en` holds "%n", and the translation files give its
// plural forms (the English ones come from orvo_en.qm); without them "%n" is
// just the number.
QString tn(const char* en, int n);

// The suffix of a language's translation file: "ru" is looked up as "ru_RU".
QString localeName(const QString& code);

// A language's name in its own script; other codes come back unchanged.
QString nativeLanguageName(const QString& code);

// The languages that lay the interface out right to left.
bool isRightToLeftLanguage(const QString& code);

// "translations/orvo_<locale>.qm" under `appDir`.
QString translationFilePath(const QString& appDir, const QString& code);
