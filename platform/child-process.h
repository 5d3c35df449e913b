// Outside programs that must not outlive their owner (CreateProcess with a job
// object that kills on close): the child runs in a process group of its own
// and gets SIGKILL when the thread that started it ends (PR_SET_PDEATHSIG,
// prctl(2)), so a crashed or killed service leaves nothing holding a port or
// an adapter. `stop` kills the whole group and reaps the child. The exit can
// be watched from another thread through `exitDescriptor` (a pidfd, readable
// once the child has ended; pidfd_open(2)) without reaping it.
//
// Start children from a thread that lives as long as they should: the
// parent-death signal fires when that thread ends, not only the process.
#pragma once

#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace OrvoPlatform {

// A waiter's own handle on a child's exit (a duplicate pidfd), so a thread
// can wait on it while the owner stops and reaps the child.
class ProcessExitHandle
{
public:
    explicit ProcessExitHandle(int descriptor) : fd(descriptor) {}
    ~ProcessExitHandle();
    ProcessExitHandle(const ProcessExitHandle&) = delete;
    ProcessExitHandle& operator=(const ProcessExitHandle&) = delete;
    // True once the process has ended, within `timeoutMs` (-1: no limit).
    bool wait(int timeoutMs) const;
    // Readable once the process has ended, for a wait on several at once.
    int descriptor() const { return fd; }

private:
    int fd = -1;
};

class ChildProcess
{
public:
    struct Options
    {
        QString program; // full path
        QStringList arguments;
        QString workingDirectory; // empty: the caller's
        // Standard output and error: a descriptor the child gets (-1: none),
        // or, with `captureOutput`, a pipe whose read end `outputDescriptor` gives.
        int outputDescriptor = -1;
        bool captureOutput = false;
        // A group of its own, killed whole by `stop`; off: the caller's group
        // (a launcher's helper, which then ends with the launcher's group).
        bool ownGroup = true;
    };

    ~ChildProcess(); // stops the child
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Null with the failure in `error`: 2 when the program is missing, 5 when
    // it may not be run, another code when fork or exec failed.
    static std::unique_ptr<ChildProcess> start(const Options& options, Result* error);

    qint64 pid() const { return childPid; }
    // Readable once the child has ended; stays valid while this object lives.
    int exitDescriptor() const { return pidFd; }
    // The read end of the captured output (-1 without capture); end of file
    // once the child and everything it started have closed it.
    int outputDescriptor() const { return outputFd; }

    // A handle for another thread's wait; null when the system gives none.
    std::unique_ptr<ProcessExitHandle> exitHandle() const;
    // Blocks for the next captured output: bytes read, 0 at the end, -1 on failure.
    qint64 readOutput(char* buffer, qint64 capacity);
    // True when the child has ended within `timeoutMs` (-1: no limit); does not reap.
    bool waitForExit(int timeoutMs) const;
    // Kills the group (or the child alone), waits up to `timeoutMs` for it and
    // reaps it. True when the child is gone; nothing when already stopped.
    bool stop(int timeoutMs = 5000);
    // The exit code, or 128 + the signal that ended the child; -1 before `stop` reaped it.
    int exitCode() const { return status; }

private:
    ChildProcess() = default;
    bool reap(int timeoutMs);

    qint64 childPid = 0;
    int pidFd = -1;
    int outputFd = -1;
    bool ownGroup = true;
    bool reaped = false;
    int status = -1;
};

} // namespace OrvoPlatform
