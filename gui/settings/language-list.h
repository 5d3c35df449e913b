// The language page's rows: English and Russian always, then one row per
// other translation file "translations/orvo_<code>.qm" beside the program,
// sorted by code. Choosing a row stores "lang" and restarts the interface.
#pragma once

#include "gui/settings/successor-restart.h"

#include <QList>
#include <QString>
#include <QStringList>

struct LanguageRow
{
    QString code;
    QString title;
    bool current = false;
};

class LanguageList
{
public:
    // The code a translation file's name gives ("orvo_tr.qm" gives "tr",
    // "orvo_ru_RU.qm" gives "ru"); empty for other names.
    static QString codeOfFile(const QString& fileName);
    // The codes of the files in `appDir`/translations other than en and ru, sorted.
    static QStringList extraCodes(const QString& appDir);
    static QList<LanguageRow> rows(const QString& appDir, const QString& currentCode);
    // A code the page lists: "en", "ru" or one of extraCodes(appDir).
    static bool isKnownCode(const QString& code, const QString& appDir);

    // "Русский", "English", or the language's own name.
    static QString displayName(const QString& code);

    // Stores `code` (also the current one), syncs and restarts.
    static void pick(const QString& code, bool elevated, const SuccessorRestart::Fn& restart);

    static QString title();
};
