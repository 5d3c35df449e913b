/*
 * Lists the themes with the stored one marked, and carries out a choice by storing it and asking
 * for a restart.
 */
#include "gui/settings/theme-choice.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"

#include <QSettings>

QList<ThemeRow> ThemeChoice::rows()
{
    QList<ThemeRow> rows{
        {QStringLiteral("dark"), t("Dark", "Тёмная"), QString(), false},
        {QStringLiteral("light"), t("Light", "Светлая"), QString(), false},
        {QStringLiteral("system"), t("System", "Системная"),
         t("Follows the desktop's app theme", "Следует теме приложений рабочего стола"), false},
    };
    const QString setting = themeSetting();
    // If themeSetting() gives none of the three values, no row is marked as current.
    for (ThemeRow& row : rows)
        row.current = row.value == setting;
    return rows;
}

bool ThemeChoice::isKnown(const QString& value)
{
    return value == QLatin1String("dark") || value == QLatin1String("light") ||
           value == QLatin1String("system");
}

bool ThemeChoice::pick(const QString& value, bool elevated, const SuccessorRestart::Fn& restart)
{
    if (!isKnown(value) || value == themeSetting()) return false;
    QSettings settings;
    settings.setValue(QStringLiteral("theme"), value);
    // The successor is another process, so the value has to be written out before the restart is
    // asked for. Without a callback the theme is still stored and the result is still true.
    settings.sync();
    if (restart) restart(SuccessorRestart::arguments(elevated), 0);
    return true;
}

QString ThemeChoice::title()
{
    return t("Theme", "Тема");
}
