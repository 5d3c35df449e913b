// orvo-scm: the service supervisor, started on demand by the first root
// caller of ServiceManager. Quiet: its output is the services' output.
#include "platform/models/service-supervisor.h"

#include <QCoreApplication>
#include <QDir>

#include <QFile>

#include <csignal>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::close_range(3, ~0U, 0); // nothing of the caller's may stay open in a long-lived daemon
    ::setsid();
    std::signal(SIGPIPE, SIG_IGN);
    qunsetenv("ORVO_SCM_CHANNEL");
    // A daemon of its own: no caller's folder held open, no caller's umask.
    for (const char* name : {"ORVO_PROGRAMDATA", "ORVO_PIPE_DIR"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            qputenv(name, QFile::encodeName(QDir(qEnvironmentVariable(name)).absolutePath()));
    }
    ::umask(022);
    if (::chdir("/") != 0) return 1;
    // Blocked before any thread starts, so only the signalfd sees them; services
    // get the default mask back when they are launched.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    const int signalFd = ::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
    QCoreApplication app(argc, argv);
    OrvoPlatform::ServiceSupervisor supervisor;
    QObject::connect(&supervisor, &OrvoPlatform::ServiceSupervisor::finished, &app, &QCoreApplication::quit);
    if (signalFd >= 0) supervisor.watchTerminationSignals(signalFd);
    if (const OrvoPlatform::Result started = supervisor.start(); !started.ok()) {
        qWarning("orvo-scm: %s", qUtf8Printable(started.text()));
        return 1;
    }
    return app.exec();
}
