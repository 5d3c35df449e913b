// Starts one service process for the supervisor: the registered command line
// as a child in a session of its own, stdin from /dev/null, stdout and stderr
// the supervisor's, and one end of a socket pair as ORVO_SCM_CHANNEL.
#pragma once

#include "platform/result.h"

#include <QString>

namespace OrvoPlatform {

class ServiceLauncher
{
public:
    // Launches `commandLine` (Windows-style quoting; the program must be an
    // absolute path): the process id in `pid`, the supervisor's end in
    // `channel`. Fails with 2 (program missing), 5 (not executable) or the
    // failing call's code.
    static Result launch(const QString& commandLine, qint64* pid, int* channel);

    // True when `path` names an existing file (a driver image).
    static bool fileExists(const QString& path);

    // Ends a process that did not stop (SIGKILL).
    static void kill(qint64 pid);

    // Collects one ended child without blocking; 0 when none has ended.
    // `crashed` is true when it ended by a signal.
    static qint64 reap(int* exitCode, bool* crashed);
};

} // namespace OrvoPlatform
