// One record per process of an unexpected crash, appended to
// <programDataDir>/service-crash.log: time, tag, exception code and address,
// the stack with symbol names, the program's load address.
#pragma once

#include <QString>

namespace OrvoPlatform {
struct CrashInfo;
}

// Stores `tag` ("console", "tunneldaemon", "gui") and arms crashExceptionFilter
// for the process's fatal signals. Call once, early, on the main thread.
void installCrashHandler(const QString& tag);

// Writes the crash record, at most once per process: a second crash, on any
// thread, waits for the first record to be complete and writes nothing. Only
// async-signal-safe calls. `info` may be null (code and address then read 0).
// Returns 0, "continue the search": the system's crash handling follows.
int crashExceptionFilter(const OrvoPlatform::CrashInfo* info);
