// Process-wide settings the Windows build gets from its subsystem.
#pragma once

#include "platform/result.h"

#include <QString>

namespace OrvoPlatform {

// A console program started detached shows no window on this platform: nothing to hide.
void hideConsoleWindow();

// Writes to a vanished pipe client must fail with EPIPE, not end the process.
void ignoreBrokenPipe();

// True when the process runs with administrator rights (effective user id 0).
bool isElevated();

// The full path of the running program, or the Win32 code when unknown.
Result executablePath(QString* path);

// TerminateProcess: ends the process `pid` at once (SIGKILL, see kill(2)).
// Codes: 1168 no such process, 5 not allowed, 87 for no process id.
Result terminateProcess(qint64 pid);

} // namespace OrvoPlatform
