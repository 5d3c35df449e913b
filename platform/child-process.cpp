// fork(2), setpgid(2), prctl(2) PR_SET_PDEATHSIG, close_range(2), execv(3),
// pidfd_open(2), waitpid(2).
#include "platform/child-process.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

struct ChildSetup
{
    QList<QByteArray> argvBytes;
    std::vector<char*> argv;
    QByteArray directory;
    int input = -1;
    int output = -1;
    int report = -1; // write end of the exec-failure pipe
    pid_t parent = 0;
    bool ownGroup = true;
};

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void runChild(const ChildSetup& s)
{
    if (s.ownGroup) ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != s.parent) ::_exit(127); // the owner is already gone
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        ::signal(sig, SIG_DFL); // the owner ignores SIGPIPE; the child must not inherit that
    ::dup2(s.input, 0);
    ::dup2(s.output, 1);
    ::dup2(s.output, 2);
    if (!s.directory.isEmpty() && ::chdir(s.directory.constData()) != 0) {
        const int e = errno;
        (void)!::write(s.report, &e, sizeof e);
        ::_exit(127);
    }
    ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    ::execv(s.argv[0], s.argv.data());
    const int e = errno;
    (void)!::write(s.report, &e, sizeof e);
    ::_exit(127);
}

int exitStatus(int raw)
{
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// The errno the child reported before exec, or 0 when exec succeeded.
int readReport(int fd)
{
    int e = 0;
    ssize_t n;
    do {
        n = ::read(fd, &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    return n == sizeof e ? e : 0;
}

bool pollReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

} // namespace

ProcessExitHandle::~ProcessExitHandle()
{
    if (fd >= 0) ::close(fd);
}

bool ProcessExitHandle::wait(int timeoutMs) const
{
    return pollReadable(fd, timeoutMs);
}

std::unique_ptr<ProcessExitHandle> ChildProcess::exitHandle() const
{
    const int copy = pidFd >= 0 ? ::fcntl(pidFd, F_DUPFD_CLOEXEC, 0) : -1;
    return copy >= 0 ? std::make_unique<ProcessExitHandle>(copy) : nullptr;
}

ChildProcess::~ChildProcess()
{
    stop();
    if (pidFd >= 0) ::close(pidFd);
    if (outputFd >= 0) ::close(outputFd);
}

std::unique_ptr<ChildProcess> ChildProcess::start(const Options& options, Result* error)
{
    ChildSetup s;
    s.argvBytes << QFile::encodeName(options.program);
    for (const QString& a : options.arguments)
        s.argvBytes << a.toUtf8();
    for (QByteArray& a : s.argvBytes)
        s.argv.push_back(a.data());
    s.argv.push_back(nullptr);
    s.directory = QFile::encodeName(options.workingDirectory);
    s.parent = ::getpid();
    s.ownGroup = options.ownGroup;
    if (::access(s.argv[0], F_OK) != 0)
        return (*error = Result::fromErrno(OrvoError::FileNotFound, QStringLiteral("access"), errno)),
               nullptr;

    int report[2] = {-1, -1};
    int capture[2] = {-1, -1};
    s.input = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (::pipe2(report, O_CLOEXEC) != 0 || (options.captureOutput && ::pipe2(capture, O_CLOEXEC) != 0)) {
        *error = Result::fromErrno(QStringLiteral("pipe2"), errno);
        for (int fd : {report[0], report[1], capture[0], capture[1], s.input})
            if (fd >= 0) ::close(fd);
        return nullptr;
    }
    s.report = report[1];
    s.output = options.captureOutput           ? capture[1]
               : options.outputDescriptor >= 0 ? options.outputDescriptor
                                               : s.input;
    const pid_t pid = ::fork();
    if (pid == 0) runChild(s);
    const int forkErrno = errno;
    if (pid > 0 && options.ownGroup) ::setpgid(pid, pid); // either side may run first
    ::close(report[1]);
    ::close(s.input);
    if (capture[1] >= 0) ::close(capture[1]);
    const int execErrno = pid > 0 ? readReport(report[0]) : forkErrno;
    ::close(report[0]);
    if (pid < 0 || execErrno != 0) {
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        if (capture[0] >= 0) ::close(capture[0]);
        *error = Result::fromErrno(pid < 0 ? QStringLiteral("fork") : QStringLiteral("exec"), execErrno);
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->childPid = pid;
    child->ownGroup = options.ownGroup;
    child->outputFd = capture[0];
    child->pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    *error = Result();
    return child;
}

qint64 ChildProcess::readOutput(char* buffer, qint64 capacity)
{
    if (outputFd < 0) return -1;
    ssize_t n;
    do {
        n = ::read(outputFd, buffer, size_t(capacity));
    } while (n < 0 && errno == EINTR);
    return n;
}

bool ChildProcess::waitForExit(int timeoutMs) const
{
    if (reaped) return true;
    if (pidFd < 0) { // no pidfd: look without reaping, in short steps
        for (int waited = 0;; waited += 10) {
            siginfo_t info{};
            if (::waitid(P_PID, id_t(childPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid)
                return true;
            if (timeoutMs >= 0 && waited >= timeoutMs) return false;
            ::usleep(10000);
        }
    }
    return pollReadable(pidFd, timeoutMs);
}

bool ChildProcess::reap(int timeoutMs)
{
    if (!waitForExit(timeoutMs)) return false;
    int raw = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_t(childPid), &raw, 0);
    } while (got < 0 && errno == EINTR);
    reaped = true;
    status = got == pid_t(childPid) ? exitStatus(raw) : -1;
    return true;
}

bool ChildProcess::stop(int timeoutMs)
{
    if (reaped || childPid <= 0) return true;
    if (!ownGroup || ::kill(-pid_t(childPid), SIGKILL) != 0) ::kill(pid_t(childPid), SIGKILL);
    return reap(timeoutMs);
}

} // namespace OrvoPlatform
