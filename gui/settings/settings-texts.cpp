#include "gui/settings/settings-texts.h"

#include "gui/base/text-translation.h"

#include <QCoreApplication>

QString tFor(const char* en, const char* ru, const char* disambiguation)
{
    const QString english = QString::fromUtf8(en);
    const QString translated = QCoreApplication::translate(kTranslationContext, en, disambiguation);
    if (translated != english) return translated;
    return uiRussian == 1 ? QString::fromUtf8(ru) : english;
}
