// Split tunnelling by application: programs are executables named by their
// absolute path. The state is the window's (connection control holds it as
// AppSplitSettings) and is written through to the store on every change; the
// service routes by them where the machine has a unified cgroup hierarchy,
// and the page's notice says whether it has.
#pragma once

#include "gui/base/settings-keys.h"

#include <QString>
#include <QStringList>

class QFileInfo;

class AppSplitRules
{
public:
    // A file the program can be started from: a regular file (or a link to
    // one) that the user may execute.
    static bool isExecutable(const QFileInfo& file);
    // What the picker lists: folders to walk through, and executables.
    static bool pickerShows(const QFileInfo& file);
    // The form of a stored entry: an absolute, clean path without control
    // characters (whether it is executable here is the picker's question).
    static bool isProgramPath(const QString& path);

    struct Added
    {
        int chosen = 0;
        int appended = 0;
        QStringList refused; // not absolute or not executable
    };
    // Appends each chosen executable, cleaned, unless an equal path is there
    // (exact text); stores "splitApps" when anything was chosen.
    static Added add(OrvoSettings::AppSplitSettings* split, const QStringList& chosen);
    static void remove(OrvoSettings::AppSplitSettings* split, const QString& path);

    // The switch and the segments store all three keys.
    static void setEnabled(OrvoSettings::AppSplitSettings* split, bool on);
    static void setModeFromSegment(OrvoSettings::AppSplitSettings* split, int index);

    // The entries containing the trimmed search text, ignoring case.
    static QStringList visible(const QStringList& paths, const QString& search);

    static QString description(int mode);
    // What the list does here; `available`: the machine can route by application.
    static QString notice(bool available);
    static QString title();
    static QString placeholder();
    static QString pickerTitle();
    static QString pickerFilter();
    static QString refusedText(const QString& path);
};
