// The theme page's rows (dark, light, system) and the choice: a different
// theme stores "theme" and restarts the interface; the current one does nothing.
#pragma once

#include "gui/settings/successor-restart.h"

#include <QList>
#include <QString>

struct ThemeRow
{
    QString value;
    QString title;
    QString subtitle;
    bool current = false;
};

class ThemeChoice
{
public:
    static QList<ThemeRow> rows();
    // "dark", "light" or "system".
    static bool isKnown(const QString& value);
    // False, with nothing done, for the current theme or an unknown value.
    static bool pick(const QString& value, bool elevated, const SuccessorRestart::Fn& restart);
    static QString title();
};
