/*
 * Returns the English text as UTF-8; the Russian argument is ignored.
 */
#include "gui/profiles/profile-texts.h"

QString profileText(const char* english, const char* russian)
{
    Q_UNUSED(russian);
    return QString::fromUtf8(english);
}

QString serverNameTemplate()
{
    return profileText("Server %1", "Сервер %1");
}
