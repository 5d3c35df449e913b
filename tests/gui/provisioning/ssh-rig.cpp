#include "tests/gui/provisioning/ssh-rig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace OrvoTest {

namespace {

bool writeText(const QString& file, const QString& text, bool executable = false)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    out.write(text.toUtf8());
    out.close();
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable) mode |= QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    return out.setPermissions(mode);
}

int runTool(const QString& program, const QStringList& args, const QByteArray& input = {},
            QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return -1;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out) *out = p.readAllStandardOutput();
    return p.exitCode();
}

// Records its call; containers are files, nothing runs. Mirrors docker's exit
// codes for what our scripts ask: inspect and restart of a missing container fail.
constexpr char kDockerStandIn[] = R"(#!/bin/sh
S='@STATE@'
printf 'docker %s\n' "$*" >>"$S/calls.log"
mkdir -p "$S/containers"
case ${1:-} in
info)
    while [ -f "$S/stall" ]; do sleep 0.2; done
    exit 0 ;;
ps) ls "$S/containers" ;;
inspect) [ -f "$S/containers/${2:-}" ] || { echo "Error: No such object: ${2:-}" >&2; exit 1; } ;;
restart) [ -f "$S/containers/${2:-}" ] || { echo "Error: No such container: ${2:-}" >&2; exit 1; } ;;
rm)
    shift
    [ "${1:-}" = -f ] && shift
    for c in "$@"; do
        [ -f "$S/containers/$c" ] || { echo "Error: No such container: $c" >&2; exit 1; }
        rm -f "$S/containers/$c"
    done ;;
build) echo "Step 1/4 : FROM debian:bookworm-slim"; echo "Successfully built 0123456789ab" ;;
run)
    while [ $# -gt 0 ]; do
        [ "$1" = --name ] && touch "$S/containers/$2"
        shift
    done
    echo 0123456789abcdef ;;
esac
exit 0
)";

constexpr char kRecordingStandIn[] = R"(#!/bin/sh
printf '%s %s\n' '@NAME@' "$*" >>'@STATE@/calls.log'
[ '@NAME@' = apt-get ] && echo "Reading package lists... Done"
exit 0
)";

} // namespace

SshRig::SshRig(const QString& rootPassword) : password(rootPassword)
{
    sshd.setProcessChannelMode(QProcess::MergedChannels);
}

SshRig::~SshRig()
{
    stop();
}

QString SshRig::path(const QString& name) const
{
    return dir.filePath(name);
}

QString SshRig::rootHome() const
{
    return path(QStringLiteral("root"));
}

QString SshRig::optDir() const
{
    return path(QStringLiteral("opt"));
}

bool SshRig::writeHostKey(QString* why)
{
    QFile::remove(path("etc/host_ed25519"));
    QFile::remove(path("etc/host_ed25519.pub"));
    if (runTool("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", path("etc/host_ed25519")}) == 0)
        return true;
    *why = QStringLiteral("ssh-keygen could not make a host key");
    return false;
}

// /etc/shadow with root's password replaced, for sshd's namespace only.
bool SshRig::writeShadow(QString* why)
{
    QByteArray hash;
    if (runTool("openssl", {"passwd", "-6", "-stdin"}, password.toUtf8() + '\n', &hash) != 0) {
        *why = QStringLiteral("openssl passwd failed");
        return false;
    }
    QFile shadow(QStringLiteral("/etc/shadow"));
    if (!shadow.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read /etc/shadow");
        return false;
    }
    QStringList lines = QString::fromUtf8(shadow.readAll()).split('\n');
    for (QString& line : lines) {
        QStringList fields = line.split(':');
        if (fields.size() > 2 && fields[0] == QLatin1String("root")) {
            fields[1] = QString::fromUtf8(hash.trimmed());
            line = fields.join(':');
        }
    }
    return writeText(path("etc/shadow"), lines.join('\n'));
}

void SshRig::writeStandIns()
{
    const QString state = path("state");
    writeText(path("sbin/docker"), QString::fromLatin1(kDockerStandIn).replace("@STATE@", state), true);
    for (const char* name : {"reboot", "apt-get"}) {
        QString text = QString::fromLatin1(kRecordingStandIn);
        text.replace("@STATE@", state).replace("@NAME@", QString::fromLatin1(name));
        writeText(path(QStringLiteral("sbin/") + name), text, true);
    }
}

bool SshRig::writeFiles(QString* why)
{
    for (const char* sub : {"etc", "sbin", "bin", "opt", "root", "state"})
        QDir().mkpath(path(QString::fromLatin1(sub)));
    const QString config =
        QStringLiteral("Port %1\nListenAddress %2\nHostKey %3\nPidFile none\nUsePAM no\n"
                       "PermitRootLogin yes\nPasswordAuthentication yes\n"
                       "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                       "AuthorizedKeysFile none\nStrictModes no\nUseDNS no\nLogLevel VERBOSE\n"
                       "MaxAuthTries 6\nMaxStartups 50\n")
            .arg(kPort)
            .arg(QString::fromLatin1(kHost), path("etc/host_ed25519"));
    const QString mounts =
        QStringLiteral("#!/bin/sh\nset -e\nmount --bind '%1' /etc/shadow\n"
                       "mount --bind '%2' /usr/local/sbin\nmount --bind '%3' /usr/local/bin\n"
                       "mount --bind '%4' /opt\nmount --bind '%5' /root\nmkdir -p /run/sshd\n"
                       "exec /usr/sbin/sshd -D -e -f '%6'\n")
            .arg(path("etc/shadow"), path("sbin"), path("bin"), optDir(), rootHome(),
                 path("etc/sshd_config"));
    writeStandIns();
    if (!writeText(path("etc/sshd_config"), config) || !writeText(path("etc/run-sshd"), mounts, true)) {
        *why = QStringLiteral("cannot write the rig's files");
        return false;
    }
    return writeShadow(why) && writeHostKey(why);
}

bool SshRig::waitListening(QString* why)
{
    sshd.waitForStarted(5000);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && sshd.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QString::fromLatin1(kHost), kPort);
        if (probe.waitForConnected(200)) return true;
        QThread::msleep(50);
    }
    *why = QStringLiteral("sshd did not listen: %1").arg(sshdLog());
    return false;
}

bool SshRig::start(QString* why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root for sshd and its mount namespace");
        return false;
    }
    if (!QFile::exists("/usr/sbin/sshd") || !dir.isValid()) {
        *why = QStringLiteral("no /usr/sbin/sshd (Debian's openssh-server)");
        return false;
    }
    if (sshd.state() == QProcess::NotRunning && !QFile::exists(path("etc/sshd_config")) && !writeFiles(why))
        return false;
    sshd.start("unshare", {"--mount", "--propagation", "private", "/bin/sh", path("etc/run-sshd")});
    return waitListening(why);
}

void SshRig::stop()
{
    setStall(false);
    if (sshd.state() == QProcess::NotRunning) return;
    sshd.terminate();
    if (!sshd.waitForFinished(5000)) {
        sshd.kill();
        sshd.waitForFinished(5000);
    }
}

bool SshRig::restartWithNewHostKey(QString* why)
{
    stop();
    return writeHostKey(why) && start(why);
}

QString SshRig::hostFingerprint() const
{
    QByteArray out;
    runTool("ssh-keygen", {"-lf", path("etc/host_ed25519.pub")}, {}, &out);
    return QRegularExpression(QStringLiteral("SHA256:[A-Za-z0-9+/]+"))
        .match(QString::fromLatin1(out))
        .captured();
}

QStringList SshRig::calls() const
{
    QFile log(path("state/calls.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

void SshRig::clearCalls()
{
    QFile::remove(path("state/calls.log"));
}

void SshRig::setStall(bool on)
{
    if (on)
        writeText(path("state/stall"), QStringLiteral("stall\n"));
    else
        QFile::remove(path("state/stall"));
}

QString SshRig::sshdLog() const
{
    return QString::fromUtf8(const_cast<QProcess&>(sshd).readAll());
}

} // namespace OrvoTest
