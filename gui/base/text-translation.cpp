/*
 * Picks each interface text from the installed Qt translators or from the texts given at the call,
 * and maps language codes to file names, native names and text direction.
 */
#include "gui/base/text-translation.h"

#include <QCoreApplication>

QString uiLanguage = QStringLiteral("en");
int uiRussian = 0;

QString t(const char* en, const char* ru)
{
    const QString english = QString::fromUtf8(en);
    const QString translated = QCoreApplication::translate(kTranslationContext, en);
    // A translator with no entry returns the source text, so equality counts as "not found". A
    // translation spelled exactly like the English therefore also falls through, and in Russian
    // the twin is shown.
    if (translated != english) return translated;
    return uiRussian == 1 ? QString::fromUtf8(ru) : english;
}

QString tn(const char* en, int n)
{
    // The null argument is the disambiguation slot, which puts `n` in the count slot.
    return QCoreApplication::translate(kTranslationContext, en, nullptr, n);
}

QString localeName(const QString& code)
{
    return code == QLatin1String("ru") ? QStringLiteral("ru_RU") : code;
}

QString nativeLanguageName(const QString& code)
{
    static const struct
    {
        const char* code;
        const char* name;
    } names[] = {
        {"ar", "العربية"}, {"fa", "فارسی"}, {"hi", "हिन्दी"},      {"my", "မြန်မာ"},
        {"tr", "Türkçe"},  {"ur", "اردو"},  {"vi", "Tiếng Việt"}, {"zh", "中文"},
    };
    for (const auto& entry : names) {
        if (code == QLatin1String(entry.code)) return QString::fromUtf8(entry.name);
    }
    return code;
}

bool isRightToLeftLanguage(const QString& code)
{
    return code == QLatin1String("ar") || code == QLatin1String("fa") || code == QLatin1String("ur");
}

QString translationFilePath(const QString& appDir, const QString& code)
{
    // Code "ru" ends in "orvo_ru_RU.qm", "tr" in "orvo_tr.qm".
    return appDir + QStringLiteral("/translations/orvo_") + localeName(code) + QStringLiteral(".qm");
}
