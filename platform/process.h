// Process-wide settings the Windows build gets from its subsystem.
#pragma once

#include <QString>

namespace OrvoPlatform {

// A console program started detached shows no window on this platform: nothing to hide.
void hideConsoleWindow();

// Writes to a vanished pipe client must fail with EPIPE, not end the process.
void ignoreBrokenPipe();

// True when the process runs with administrator rights (effective user id 0).
bool isElevated();

// The full path of the running program; false with the Win32 code when unknown.
bool executablePath(QString* path, int* error);

// TerminateProcess: ends the process `pid` at once (SIGKILL, see kill(2)).
// False with the Win32 code (1168 no such process, 5 not allowed).
bool terminateProcess(qint64 pid, int* error);

} // namespace OrvoPlatform
