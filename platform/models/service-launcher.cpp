// See fork(2), execve(2), socketpair(2), waitpid(2).
#include "platform/models/service-launcher.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace OrvoPlatform {

namespace {

constexpr int kChildChannel = 3;

// Everything the child needs is built before fork(): afterwards only
// async-signal-safe calls are allowed.
struct ExecPlan
{
    QByteArray program;
    QList<QByteArray> args;
    QList<QByteArray> env;
    // Both arrays point into the buffers of `args` and `env`, so neither list may change after
    // finish().
    std::vector<char*> argv;
    std::vector<char*> envp;

    void finish()
    {
        for (QByteArray& a : args)
            argv.push_back(a.data());
        // execve() finds the end of each array by its null pointer.
        argv.push_back(nullptr);
        for (QByteArray& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

ExecPlan makePlan(const QStringList& words)
{
    ExecPlan plan;
    plan.program = QFile::encodeName(words.first());
    for (const QString& w : words)
        plan.args.append(w.toLocal8Bit());
    for (char** e = environ; *e; ++e) {
        // An inherited entry is dropped so that the child sees one value, the one appended below.
        if (!QByteArray(*e).startsWith("ORVO_SCM_CHANNEL=")) plan.env.append(QByteArray(*e));
    }
    plan.env.append("ORVO_SCM_CHANNEL=" + QByteArray::number(kChildChannel));
    plan.finish();
    return plan;
}

[[noreturn]] void execChild(const ExecPlan& plan, int channel)
{
    ::setsid();
    // dup2() leaves close-on-exec off on the copy but does nothing when both numbers are equal, so
    // that case clears the flag itself.
    if (channel != kChildChannel) {
        ::dup2(channel, kChildChannel);
    } else {
        ::fcntl(kChildChannel, F_SETFD, 0);
    }
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    ::close_range(kChildChannel + 1, ~0U, 0);
    // The signal mask and ignored signals survive execve(); without these resets the service would
    // start with the supervisor's mask and SIGPIPE setting.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(plan.program.constData(), plan.argv.data(), plan.envp.data());
    ::_exit(127);
}

} // namespace

Result ServiceLauncher::launch(const QString& commandLine, qint64* pid, int* channel)
{
    const QStringList words = QProcess::splitCommand(commandLine);
    const QFileInfo program(words.value(0));
    if (words.isEmpty() || !program.isAbsolute() || !program.isFile())
        return Result(OrvoError::FileNotFound, QStringLiteral("no program %1").arg(words.value(0)));
    if (::access(QFile::encodeName(program.filePath()).constData(), X_OK) != 0)
        return Result::fromErrno(OrvoError::AccessDenied, QStringLiteral("access"), errno);
    const ExecPlan plan = makePlan(words);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return Result::fromErrno(QStringLiteral("socketpair"), errno);
    const pid_t child = ::fork();
    // execChild() does not return, so the rest runs in the parent only. The parent then closes
    // pair[1], as its own copy would keep pair[0] from reaching end-of-file when the service ends.
    if (child == 0) execChild(plan, pair[1]);
    // Saved at once because close() may overwrite errno.
    const int forkErrno = errno;
    ::close(pair[1]);
    if (child < 0) {
        ::close(pair[0]);
        return Result::fromErrno(QStringLiteral("fork"), forkErrno);
    }
    *pid = child;
    *channel = pair[0];
    return {};
}

bool ServiceLauncher::fileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

void ServiceLauncher::kill(qint64 pid)
{
    // For kill(), 0 and negative numbers address process groups or every reachable process, so
    // they are ignored.
    if (pid > 0) ::kill(pid_t(pid), SIGKILL);
}

qint64 ServiceLauncher::reap(int* exitCode, bool* crashed)
{
    int status = 0;
    // Takes any child. No child at all (-1) and none ended yet (0) both return 0 with the outputs
    // untouched. An exit with 3 gives 3; a death by SIGKILL (9) gives 137 with `crashed` set.
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid <= 0) return 0;
    *crashed = WIFSIGNALED(status);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return pid;
}

} // namespace OrvoPlatform
