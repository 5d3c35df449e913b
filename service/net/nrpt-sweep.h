// Clean-up of NRPT rules a tunnel process left behind: a detached thread that
// removes every rule with a comment prefix and retries while WMI cannot be asked.
#pragma once

#include <QString>

#include <functional>

// Starts the sweep and returns at once. `log` (may be empty) runs on the sweep
// thread. `attempts` bounds the removal passes, `delayMs` is the pause before
// each further pass. A pass that lists the rules ends the sweep, also when
// some are left.
void startNrptSweep(const QString& commentPrefix, std::function<void(const QString&)> log, int attempts,
                    int delayMs);
