// Starting the interface at sign-in, the stand-in for the per-user Run key:
// one XDG autostart entry, $XDG_CONFIG_HOME/autostart/orvo-gui.desktop
// (https://specifications.freedesktop.org/autostart-spec/latest/), whose Exec
// line names the program.
#pragma once

#include "platform/result.h"

#include <QString>

namespace OrvoPlatform {

class AutostartEntry
{
public:
    // The entry's file; $XDG_CONFIG_HOME defaults to ~/.config.
    static QString filePath();

    // The Exec value that runs `program` with no arguments: the path between
    // double quotes with the characters the desktop-entry rules reserve inside
    // quotes escaped, "%" doubled (no field codes), then escaped as a string
    // value (https://specifications.freedesktop.org/desktop-entry-spec/latest/exec-variables.html).
    static QString execValue(const QString& program);

    // Writes the entry for `program`, replacing one that is there (one entry,
    // always the current path). 0, or the Win32 code of the failing step.
    static Result enable(const QString& program);

    // Removes the entry; 0 when it is gone (or was never there).
    static Result disable();
};

} // namespace OrvoPlatform
