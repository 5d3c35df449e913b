#include "platform/crash-signals.h"

#include "platform/error-codes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

CrashSignals::Filter activeFilter = nullptr;
long utcOffsetSeconds = 0;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

quint64 fpeCode(int code)
{
    switch (code) {
    case FPE_INTDIV:
        return OrvoError::ExceptionIntDivideByZero;
    case FPE_INTOVF:
        return OrvoError::ExceptionIntOverflow;
    case FPE_FLTDIV:
        return OrvoError::ExceptionFltDivideByZero;
    case FPE_FLTOVF:
        return OrvoError::ExceptionFltOverflow;
    case FPE_FLTUND:
        return OrvoError::ExceptionFltUnderflow;
    case FPE_FLTRES:
        return OrvoError::ExceptionFltInexactResult;
    default:
        return OrvoError::ExceptionFltInvalidOperation;
    }
}

quint64 exceptionCode(int sig, const siginfo_t* si)
{
    switch (sig) {
    case SIGSEGV:
        return OrvoError::ExceptionAccessViolation;
    case SIGBUS:
        return si->si_code == BUS_ADRALN ? OrvoError::ExceptionMisalignment : OrvoError::ExceptionInPageError;
    case SIGFPE:
        return fpeCode(si->si_code);
    case SIGILL:
        return si->si_code == ILL_PRVOPC ? OrvoError::ExceptionPrivilegedInstruction
                                         : OrvoError::ExceptionIllegalInstruction;
    default:
        return OrvoError::ExceptionBreakpoint;
    }
}

quint64 faultAddress(const siginfo_t* si, const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    if (uc) return quint64(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (uc) return quint64(uc->uc_mcontext.pc);
#endif
    return quint64(quintptr(si->si_addr));
}

void onFatalSignal(int sig, siginfo_t* si, void* context)
{
    const int savedErrno = errno;
    const CrashInfo info{exceptionCode(sig, si), faultAddress(si, context)};
    if (activeFilter) activeFilter(&info);
    // Let the system's own crash handling follow: default action, same signal.
    struct sigaction dfl
    {
    };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    errno = savedErrno;
    raise(sig);
}

void armAlternateStack()
{
    static char stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = stack;
    ss.ss_size = sizeof stack;
    sigaltstack(&ss, nullptr);
}

// Civil date from days since 1970-01-01 (H. Hinnant's days_from_civil inverse).
void civilFromDays(long z, CrashTime* t)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    t->day = doy - (153 * mp + 2) / 5 + 1;
    t->month = mp < 10 ? mp + 3 : mp - 9;
    t->year = unsigned(long(yoe) + era * 400 + (t->month <= 2 ? 1 : 0));
}

} // namespace

void CrashSignals::install(Filter filter)
{
    activeFilter = filter;
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    utcOffsetSeconds = local.tm_gmtoff;
    void* warm[2];
    backtrace(warm, 2); // loads the unwinder now rather than inside a handler
    armAlternateStack();
    struct sigaction sa
    {
    };
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &sa, nullptr);
}

void CrashSignals::onAbort(void (*handler)(int))
{
    std::signal(SIGABRT, handler);
}

int CrashSignals::captureFrames(void** frames, int max)
{
    return backtrace(frames, max);
}

bool CrashSignals::symbolFor(const void* address, const char** name, quintptr* start)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_sname) return false;
    *name = info.dli_sname;
    *start = quintptr(info.dli_saddr);
    return true;
}

quintptr CrashSignals::moduleBase(const void* address)
{
    Dl_info info{};
    return dladdr(address, &info) != 0 ? quintptr(info.dli_fbase) : 0;
}

CrashTime CrashSignals::localTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const long long local = (long long)ts.tv_sec + utcOffsetSeconds;
    long long days = local / 86400, rest = local % 86400;
    if (rest < 0) rest += 86400, --days;
    CrashTime t{};
    civilFromDays(long(days), &t);
    t.hour = unsigned(rest / 3600);
    t.minute = unsigned(rest / 60 % 60);
    t.second = unsigned(rest % 60);
    return t;
}

void CrashSignals::makeFolders(const char* dir)
{
    char path[4096];
    const size_t n = strnlen(dir, sizeof path - 1);
    memcpy(path, dir, n);
    path[n] = '\0';
    for (size_t i = 1; i <= n; ++i) {
        if (path[i] != '/' && path[i] != '\0') continue;
        const char keep = path[i];
        path[i] = '\0';
        mkdir(path, 0755);
        path[i] = keep;
    }
}

int CrashSignals::openAppend(const char* path)
{
    return open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640);
}

void CrashSignals::writeAll(int fd, const char* bytes, int length)
{
    while (length > 0) {
        const ssize_t n = write(fd, bytes, size_t(length));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= int(n);
    }
}

void CrashSignals::syncAndClose(int fd)
{
    fsync(fd);
    close(fd);
}

void CrashSignals::pause(int ms)
{
    const timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

} // namespace OrvoPlatform
