// Crash diagnostics: fatal-signal handlers standing in for the unhandled-
// exception filter, and the few async-signal-safe helpers a filter may call
// while the process is going down. See signal(7), sigaltstack(2), backtrace(3), dladdr(3).
#pragma once

#include <QtGlobal>

namespace OrvoPlatform {

// What the filter learns about a crash, in Windows terms.
struct CrashInfo
{
    quint64 code = 0;    // exception code: SIGSEGV 0xC0000005, SIGFPE 0xC0000094..., SIGILL 0xC000001D...
    quint64 address = 0; // instruction address of the fault
};

struct CrashTime
{
    unsigned year, month, day, hour, minute, second;
};

class CrashSignals
{
public:
    // Called on the crashing thread inside the signal handler; may call only
    // async-signal-safe code. `info` is never null from a signal. Its return
    // value is ignored: the default action is always re-raised afterwards.
    using Filter = int (*)(const CrashInfo* info);

    // Arms `filter` for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP (not
    // SIGABRT: an abort is no exception and has handlers of its own), on an
    // alternate stack for the calling thread so a stack overflow there is still
    // recorded. Also warms up the unwinder so the first capture allocates nothing.
    static void install(Filter filter);

    // Runs `handler` when the process aborts (SIGABRT, as abort() raises it);
    // the handler may call only async-signal-safe code.
    static void onAbort(void (*handler)(int));

    // --- async-signal-safe helpers for the filter ---

    // Up to `max` return addresses of the calling thread, innermost first.
    static int captureFrames(void** frames, int max);
    // The exported symbol holding `address` and its start; false when none.
    static bool symbolFor(const void* address, const char** name, quintptr* start);
    // Load address of the module holding `address`; 0 when unknown.
    static quintptr moduleBase(const void* address);
    // Local wall-clock time, with the UTC offset taken at install().
    static CrashTime localTime();
    // Makes every missing folder of the absolute `dir` (mode 0755).
    static void makeFolders(const char* dir);
    // Opens `path` for appending (created 0644, no symbolic link); -1 on failure.
    static int openAppend(const char* path);
    static void writeAll(int fd, const char* bytes, int length);
    // fsync(2) and close(2).
    static void syncAndClose(int fd);
    // Sleeps `ms` milliseconds.
    static void pause(int ms);
};

} // namespace OrvoPlatform
