/*
 * Finds the languages the interface can offer and stores the chosen one. English and Russian are
 * fixed; further ones come from the translation files beside the application, and their names are
 * turned into codes by codeOfFile. The folder is read again on each call that needs it, so nothing
 * has to be refreshed.
 */
#include "gui/settings/language-list.h"

#include "gui/base/text-translation.h"

#include <QDir>
#include <QSettings>

QString LanguageList::codeOfFile(const QString& fileName)
{
    static const QString prefix = QStringLiteral("orvo_");
    static const QString suffix = QStringLiteral(".qm");
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix)) return {};
    // "orvo_de.qm" has 10 characters, so 10 - 5 - 3 = 2 are kept: "de". "orvo_.qm" gives an empty
    // code, which extraCodes drops.
    const QString code = fileName.mid(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    return code == QLatin1String("ru_RU") ? QStringLiteral("ru") : code;
}

QStringList LanguageList::extraCodes(const QString& appDir)
{
    const QDir folder(appDir + QStringLiteral("/translations"));
    QStringList codes;
    // QDir matches name filters without regard to case, but codeOfFile does not, so a file named
    // "ORVO_de.qm" is listed and then skipped. A missing folder gives an empty list.
    for (const QString& name : folder.entryList({QStringLiteral("orvo_*.qm")}, QDir::Files)) {
        const QString code = codeOfFile(name);
        if (code.isEmpty() || code == QLatin1String("en") || code == QLatin1String("ru")) continue;
        if (!codes.contains(code)) codes.append(code);
    }
    codes.sort(Qt::CaseSensitive);
    return codes;
}

bool LanguageList::isKnownCode(const QString& code, const QString& appDir)
{
    if (code == QLatin1String("en") || code == QLatin1String("ru")) return true;
    return extraCodes(appDir).contains(code);
}

QList<LanguageRow> LanguageList::rows(const QString& appDir, const QString& currentCode)
{
    QList<LanguageRow> rows{{QStringLiteral("en"), QStringLiteral("English"), false},
                            {QStringLiteral("ru"), QStringLiteral("Русский"), false}};
    for (const QString& code : extraCodes(appDir))
        rows.append({code, nativeLanguageName(code), false});
    // Marked in a last pass so that fixed and found rows are treated alike. A code without a row
    // leaves none marked.
    for (LanguageRow& row : rows)
        row.current = row.code == currentCode;
    return rows;
}

QString LanguageList::displayName(const QString& code)
{
    if (code == QLatin1String("ru")) return QStringLiteral("Русский");
    if (code == QLatin1String("en")) return QStringLiteral("English");
    return nativeLanguageName(code);
}

void LanguageList::pick(const QString& code, bool elevated, const SuccessorRestart::Fn& restart)
{
    QSettings settings;
    settings.setValue(QStringLiteral("lang"), code);
    // Written out before the restart, because the new process reads the language from the store
    // and `settings` is still alive at that point.
    settings.sync();
    if (restart) restart(SuccessorRestart::arguments(elevated), 0);
}

QString LanguageList::title()
{
    return t("Language", "Язык");
}
