// See fork(2), prctl(2) (PR_SET_PDEATHSIG), unshare(2), mount(2), setpgid(2),
// waitpid(2), strongswan.conf(5) and swanctl(8).
#include "platform/strongswan-charon.h"

#include "platform/error-codes.h"
#include "platform/file-access.h"
#include "platform/paths.h"
#include "platform/strongswan-conf-writer.h"
#include "platform/strongswan-vici.h"
#include "platform/win32-error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = kOwnerOnly | QFile::ExeOwner;
// Only what a client and its user-space ESP need; no resolve plugin (DNS is
// ours), no updown scripts, no dhcp.
constexpr const char* kCharonPlugins =
    "random nonce openssl pem pkcs1 pkcs8 x509 revocation constraints pubkey kdf hmac sha1 sha2 md5 aes gmp "
    "kernel-libipsec kernel-netlink socket-default vici eap-identity eap-mschapv2";
constexpr const char* kSwanctlPlugins =
    "random nonce openssl pem pkcs1 pkcs8 x509 revocation constraints pubkey";
// swanctl looks into each of these beside swanctl.conf.
const QStringList kSwanctlDirs = {"x509",    "x509ca", "x509ocsp", "x509aa", "x509ac", "x509crl", "pubkey",
                                  "private", "rsa",    "ecdsa",    "bliss",  "pkcs8",  "pkcs12"};

// Everything the child needs is made before fork(): afterwards only
// async-signal-safe calls.
struct CharonExec
{
    QByteArray program = StrongswanCharon::kCharonPath;
    QByteArray runFolder;
    QByteArray varRun; // a /var/run that is not a link to /run; empty otherwise
    QByteArray confEnv = "STRONGSWAN_CONF=/run/strongswan.conf";
    QByteArray pathEnv = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    pid_t parent = 0;
    int output = -1;
};

[[noreturn]] void execCharon(const CharonExec& e)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != e.parent) ::_exit(127);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(e.runFolder.constData(), "/run", nullptr, MS_BIND, nullptr) != 0)
        ::_exit(126);
    if (!e.varRun.isEmpty() &&
        ::mount(e.runFolder.constData(), e.varRun.constData(), nullptr, MS_BIND, nullptr))
        ::_exit(126);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    if (e.output >= 0) {
        ::dup2(e.output, 1);
        ::dup2(e.output, 2);
    }
    ::close_range(3, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    char* argv[] = {const_cast<char*>(e.program.constData()), nullptr};
    char* envp[] = {const_cast<char*>(e.confEnv.constData()), const_cast<char*>(e.pathEnv.constData()),
                    nullptr};
    ::execve(e.program.constData(), argv, envp);
    ::_exit(127);
}

} // namespace

StrongswanCharon::StrongswanCharon(const QString& folder)
    : root(folder.isEmpty() ? programDataDir() + QStringLiteral("/ipsec") : folder)
{
}

StrongswanCharon::~StrongswanCharon()
{
    stop();
}

QString StrongswanCharon::runFolder() const
{
    return root + QStringLiteral("/run");
}

QString StrongswanCharon::swanctlFolder() const
{
    return root + QStringLiteral("/swanctl");
}

QString StrongswanCharon::socketPath() const
{
    return runFolder() + QStringLiteral("/charon.vici");
}

QString StrongswanCharon::confPath() const
{
    return runFolder() + QStringLiteral("/strongswan.conf");
}

QString StrongswanCharon::logPath() const
{
    return runFolder() + QStringLiteral("/charon.log");
}

QByteArray StrongswanCharon::buildConf()
{
    StrongswanConfWriter w;
    w.begin(QStringLiteral("charon"));
    w.quoted(QStringLiteral("load"), QLatin1String(kCharonPlugins));
    w.token(QStringLiteral("install_routes"), QStringLiteral("no"));
    w.token(QStringLiteral("routing_table"), QString::number(kCharonRouteTable));
    w.token(QStringLiteral("routing_table_prio"), QString::number(kCharonRouteTable));
    // A silent server is given up well inside the dial's 45 s.
    w.token(QStringLiteral("retransmit_tries"), QStringLiteral("3"));
    w.token(QStringLiteral("retransmit_timeout"), QStringLiteral("2.0"));
    w.token(QStringLiteral("retransmit_base"), QStringLiteral("1.8"));
    w.begin(QStringLiteral("plugins"));
    w.begin(QStringLiteral("kernel-netlink"));
    w.token(QStringLiteral("fwmark"), QStringLiteral("0x%1").arg(kCharonRouteMark, 0, 16));
    w.end();
    w.begin(QStringLiteral("vici"));
    w.token(QStringLiteral("socket"), QStringLiteral("unix:///run/charon.vici"));
    w.end();
    w.end();
    // Level 1 logs no key material and no secret.
    w.begin(QStringLiteral("filelog"));
    w.begin(QStringLiteral("instance"));
    w.token(QStringLiteral("path"), QStringLiteral("/run/charon.log"));
    w.token(QStringLiteral("default"), QStringLiteral("1"));
    w.token(QStringLiteral("flush_line"), QStringLiteral("yes"));
    w.end();
    w.end();
    w.begin(QStringLiteral("syslog"));
    w.begin(QStringLiteral("daemon"));
    w.token(QStringLiteral("default"), QStringLiteral("-1"));
    w.end();
    w.end();
    w.end();
    w.begin(QStringLiteral("swanctl"));
    w.quoted(QStringLiteral("load"), QLatin1String(kSwanctlPlugins));
    w.end();
    return w.text();
}

Result StrongswanCharon::prepare()
{
    QStringList dirs = {root, runFolder(), swanctlFolder()};
    for (const QString& d : kSwanctlDirs)
        dirs << swanctlFolder() + QLatin1Char('/') + d;
    for (const QString& dir : dirs) {
        if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, kOwnerFolder))
            return Result(OrvoError::AccessDenied,
                          QStringLiteral("cannot make the private folder %1").arg(dir));
    }
    if (FileAccess::writeOwnerOnly(confPath(), buildConf())) return {};
    return Result(OrvoError::AccessDenied, QStringLiteral("cannot write %1").arg(confPath()));
}

Result StrongswanCharon::start(int waitMs)
{
    QMutexLocker guard(&lock);
    if (child && !reapLocked(false)) return {};
    if (!QFileInfo(QLatin1String(kCharonPath)).isExecutable())
        return Result(OrvoError::FileNotFound,
                      QStringLiteral("%1 is not installed").arg(QLatin1String(kCharonPath)));
    removeLeftovers();
    CharonExec e;
    e.runFolder = QFile::encodeName(runFolder());
    const QFileInfo varRun(QStringLiteral("/var/run"));
    if (varRun.isDir() && !varRun.isSymLink()) e.varRun = "/var/run";
    e.parent = ::getpid();
    FileAccess::ensureFileMode(logPath(), 0600); // charon appends to it and keeps the mode
    e.output = ::open(QFile::encodeName(runFolder() + QStringLiteral("/charon.out")).constData(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const pid_t pid = ::fork();
    if (pid == 0) execCharon(e);
    const int forkErrno = errno;
    if (e.output >= 0) ::close(e.output);
    if (pid < 0) return Result::fromErrno(QStringLiteral("fork"), forkErrno);
    ::setpgid(pid, pid);
    child = pid;
    QElapsedTimer t;
    t.start();
    StrongswanVici probe;
    while (probe.connect(socketPath()) != OrvoError::Success) {
        if (reapLocked(false) || t.elapsed() > waitMs) {
            guard.unlock();
            stop(0);
            return Result(OrvoError::Timeout, QStringLiteral("charon did not answer on its control socket"));
        }
        QThread::msleep(20);
    }
    return {};
}

bool StrongswanCharon::reapLocked(bool wait)
{
    if (!child) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_t(child), &status, wait ? 0 : WNOHANG);
    if (r == 0) return false;
    child = 0; // ended and reaped, or not our child any more
    return true;
}

void StrongswanCharon::stop(int graceMs)
{
    QMutexLocker guard(&lock);
    if (child && !reapLocked(false)) {
        ::kill(-pid_t(child), SIGTERM);
        QElapsedTimer t;
        t.start();
        while (!reapLocked(false) && t.elapsed() < graceMs)
            QThread::msleep(10);
        if (child) {
            ::kill(-pid_t(child), SIGKILL);
            reapLocked(true);
        }
    }
    removeLeftovers();
}

bool StrongswanCharon::isRunning()
{
    QMutexLocker guard(&lock);
    return child && !reapLocked(false);
}

qint64 StrongswanCharon::pid()
{
    QMutexLocker guard(&lock);
    return child;
}

void StrongswanCharon::removeLeftovers()
{
    for (const char* name : {"charon.pid", "charon.vici", "charon.ctl"})
        QFile::remove(runFolder() + QLatin1Char('/') + QLatin1String(name));
    // The dial's file holds the credentials: it never outlives a session.
    QFile::remove(swanctlFolder() + QStringLiteral("/swanctl.conf"));
}

void StrongswanCharon::sweep()
{
    stop(0);
    QFile::remove(logPath());
}

Result StrongswanCharon::swanctl(const QStringList& args, int limitMs, int* exitCode, QString* output,
                                 const std::function<void(const QString&)>& onLine)
{
    QProcess p;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    env.insert(QStringLiteral("STRONGSWAN_CONF"), confPath());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(QLatin1String(kSwanctlPath),
            args + QStringList{"--uri", QStringLiteral("unix://") + socketPath()});
    if (!p.waitForStarted(8000))
        return Result(OrvoError::FileNotFound,
                      QStringLiteral("could not start %1").arg(QLatin1String(kSwanctlPath)));
    QElapsedTimer t;
    t.start();
    QByteArray all, pending;
    auto drain = [&] {
        pending += p.readAll();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QByteArray line = pending.left(nl);
            all += line + '\n';
            if (onLine) onLine(QString::fromUtf8(line));
        }
    };
    while (p.state() == QProcess::Running && t.elapsed() < limitMs) {
        p.waitForReadyRead(int(qMin<qint64>(200, limitMs - t.elapsed())));
        drain();
    }
    if (p.state() == QProcess::Running) {
        p.kill();
        p.waitForFinished(2000);
        return Result(
            OrvoError::Timeout,
            QStringLiteral("%1 timed out after %2 ms").arg(QLatin1String(kSwanctlPath)).arg(limitMs));
    }
    drain();
    all += pending;
    if (output) *output = QString::fromUtf8(all);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return {};
}

} // namespace OrvoPlatform
