#include "tests/gui/provisioning/ssh-rig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace OrvoTest {

namespace {

// Replaces the whole content and then sets the mode explicitly, so the umask has no say: 0600 for
// a plain file, 0750 for an executable one. False means that the open or the mode change failed.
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

// Runs a program to its end and returns its exit code, or -1 when it does not start within 5 s or
// finish within 30 s. *out is written only after the program has finished, so it keeps its old
// value on a timeout.
int runTool(const QString& program, const QStringList& args, const QByteArray& input = {},
            QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return -1;
    p.write(input);
    // The tool sees end-of-file here. One that reads standard input to its end would otherwise
    // wait until the 30 s limit.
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

constexpr char kRealDockerStandIn[] = R"SH(#!/bin/sh
# Does for real what docker does for our images. build runs the Dockerfile's
# steps: apt-get steps are met by this host's own packages, COPY into
# /usr/local (private to the rig) copies, everything else runs. run starts the
# image's entrypoint with the state folder, in a mount namespace of its own
# with a private /run, as a container on the host network would; exec enters it.
S='@STATE@'
printf 'docker %s\n' "$*" >>"$S/calls.log"
mkdir -p "$S/containers" "$S/images"
pid_of() { cat "$S/containers/$1" 2>/dev/null; }
alive() { p=$(pid_of "$1") && [ -n "$p" ] && kill -0 "$p" 2>/dev/null; }
start() {
    entry=$(cat "$S/images/$2.entry" 2>/dev/null)
    echo "$2" >"$S/containers/$1.image"
    # An image whose program this host cannot run (Xray) only counts as started.
    if [ -z "$entry" ]; then : >"$S/containers/$1"; return 0; fi
    WG_QUICK_USERSPACE_IMPLEMENTATION=wireguard-go setsid unshare --mount --propagation private \
        sh -c 'mount -t tmpfs tmpfs /run && mkdir -p /run/wireguard && exec "$0"' "$entry" \
        >>"$S/$1.log" 2>&1 </dev/null &
    echo $! >"$S/containers/$1"
}
stop() {
    alive "$1" || return 0
    p=$(pid_of "$1")
    kill "$p"
    n=0
    while kill -0 "$p" 2>/dev/null && [ $n -lt 150 ]; do sleep 0.1; n=$((n + 1)); done
    kill -9 "$p" 2>/dev/null
    return 0
}
build() {
    tag=${1%%:*}
    ctx=$2
    # Docker's build cache: the same Dockerfile and context build nothing again.
    sum=$(cd "$ctx" && find . -type f | sort | xargs md5sum | md5sum)
    if [ -f "$S/images/$tag.entry" ] && [ "$(cat "$S/images/$tag.sum" 2>/dev/null)" = "$sum" ]; then
        echo "Using cache"
        return 0
    fi
    rm -f "$S/images/$tag.entry" "$S/images/$tag.sum"
    sed -e ':a' -e '/\\$/N' -e 's/\\\n//' -e 'ta' "$ctx/Dockerfile" >"$S/images/$tag.steps"
    while read -r op rest; do
        echo "Step: $op $rest" | cut -c1-120
        case $op in
        RUN) case $rest in *apt-get*) echo " (the rig's own packages)" ;; *) sh -c "$rest" </dev/null || return 1 ;; esac ;;
        COPY) set -- $rest
            case $2 in
            /usr/local/*) rm -rf "$2" && cp -R "$ctx/$1" "$2" || return 1 ;;
            *) echo "$ctx/$1" >"$S/images/$tag.copy$(echo "$2" | tr / _)" ;;
            esac ;;
        ENTRYPOINT) e=$(echo "$rest" | tr -d '[]" ')
            cat "$S/images/$tag.copy$(echo "$e" | tr / _)" >"$S/images/$tag.entry" ;;
        esac
    done <"$S/images/$tag.steps"
    echo "$sum" >"$S/images/$tag.sum"
    echo "Successfully built $tag"
}
case ${1:-} in
info)
    while [ -f "$S/stall" ]; do sleep 0.2; done
    exit 0 ;;
ps) ls "$S/containers" | grep -v '\.image$' ;;
inspect) [ -f "$S/containers/${2:-}" ] || { echo "Error: No such object: ${2:-}" >&2; exit 1; } ;;
build) build "$3" "$4" || exit 1 ;;
run)
    shift
    name=""
    while [ $# -gt 1 ]; do
        [ "$1" = --name ] && name=$2
        shift
    done
    [ -f "$S/containers/$name" ] && { echo "Error: the name $name is in use" >&2; exit 1; }
    start "$name" "${1%%:*}"
    echo 0123456789abcdef ;;
exec)
    shift
    name=$1
    shift
    alive "$name" || { echo "Error: container $name is not running" >&2; exit 1; }
    # A file the image copied to a path of its own runs from where it was copied.
    program=$(cat "$S/images/$(cat "$S/containers/$name.image").copy$(echo "$1" | tr / _)" 2>/dev/null)
    [ -n "$program" ] && { shift; set -- "$program" "$@"; }
    WG_QUICK_USERSPACE_IMPLEMENTATION=wireguard-go nsenter -t "$(pid_of "$name")" -m -- "$@" ;;
stop) stop "${2:-}" ;;
restart)
    [ -f "$S/containers/${2:-}" ] || { echo "Error: No such container: ${2:-}" >&2; exit 1; }
    stop "$2"
    start "$2" "$(cat "$S/containers/$2.image")" ;;
rm)
    shift
    [ "${1:-}" = -f ] && shift
    for c in "$@"; do
        [ -f "$S/containers/$c" ] || { echo "Error: No such container: $c" >&2; exit 1; }
        alive "$c" && kill -9 "$(pid_of "$c")"
        rm -f "$S/containers/$c" "$S/containers/$c.image"
    done ;;
esac
exit 0
)SH";

// Logs the name, a space and the arguments, so a call without arguments leaves a trailing space
// ("reboot "). Code that compares whole lines from calls() has to include it.
constexpr char kRecordingStandIn[] = R"(#!/bin/sh
printf '%s %s\n' '@NAME@' "$*" >>'@STATE@/calls.log'
[ '@NAME@' = apt-get ] && echo "Reading package lists... Done"
exit 0
)";

} // namespace

SshRig::SshRig(const QString& rootPassword) : password(rootPassword)
{
    // sshd runs with -e and logs to standard error; merging puts that text on the channel that
    // sshdLog() reads.
    sshd.setProcessChannelMode(QProcess::MergedChannels);
}

SshRig::~SshRig()
{
    // Members are destroyed after this body, so sshd is stopped before QTemporaryDir removes the
    // folder it runs from.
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
    // ssh-keygen asks before it overwrites a key, and here nobody can answer, so the old pair has
    // to go first.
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
    // The password goes in through standard input, which keeps it out of the process list. -6 asks
    // for a SHA-512 crypt hash.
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
        // Field 0 is the login name and field 1 the hash: "root:*:19000:0" becomes
        // "root:$6$...:19000:0". Other accounts keep their lines unchanged.
        if (fields.size() > 2 && fields[0] == QLatin1String("root")) {
            // openssl ends its output with a newline, which would cut the shadow line in two.
            fields[1] = QString::fromUtf8(hash.trimmed());
            line = fields.join(':');
        }
    }
    return writeText(path("etc/shadow"), lines.join('\n'));
}

void SshRig::writeStandIns()
{
    // realDocker is read here, during the first start(). Setting it later has no effect on the
    // docker script already written.
    const QString state = path("state");
    writeText(path("sbin/docker"),
              QString::fromLatin1(realDocker ? kRealDockerStandIn : kDockerStandIn).replace("@STATE@", state),
              true);
    for (const char* name : {"reboot", "apt-get"}) {
        QString text = QString::fromLatin1(kRecordingStandIn);
        text.replace("@STATE@", state).replace("@NAME@", QString::fromLatin1(name));
        writeText(path(QStringLiteral("sbin/") + name), text, true);
    }
}

bool SshRig::writeFiles(QString* why)
{
    for (const char* sub : {"etc", "sbin", "bin", "src", "opt", "root", "state"})
        QDir().mkpath(path(QString::fromLatin1(sub)));
    // With UsePAM no, sshd checks the password against /etc/shadow itself, so the bound copy
    // decides. UseDNS no spares a reverse lookup of the client, which could hang in a namespace
    // without a resolver.
    const QString config =
        QStringLiteral("Port %1\nListenAddress %2\nHostKey %3\nPidFile none\nUsePAM no\n"
                       "PermitRootLogin yes\nPasswordAuthentication yes\n"
                       "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                       "AuthorizedKeysFile none\nStrictModes no\nUseDNS no\nLogLevel VERBOSE\n"
                       "MaxAuthTries 6\nMaxStartups 50\n")
            .arg(kPort)
            .arg(listenAddress, path("etc/host_ed25519"));
    // set -e ends the script when a mount fails, so sshd does not start on top of the host's own
    // files. exec and -D keep sshd in the process that QProcess started, which is how terminate()
    // reaches it.
    const QString mounts =
        QStringLiteral("#!/bin/sh\nset -e\nmount --bind '%1' /etc/shadow\n"
                       "mount --bind '%2' /usr/local/sbin\nmount --bind '%3' /usr/local/bin\n"
                       "mount --bind '%4' /opt\nmount --bind '%5' /root\nmount --bind '%6' /usr/local/src\n"
                       "mkdir -p /run/sshd\nexec /usr/sbin/sshd -D -e -f '%7'\n")
            .arg(path("etc/shadow"), path("sbin"), path("bin"), optDir(), rootHome(), path("src"),
                 path("etc/sshd_config"));
    writeStandIns();
    if (!writeText(path("etc/sshd_config"), config) || !writeText(path("etc/run-sshd"), mounts, true)) {
        *why = QStringLiteral("cannot write the rig's files");
        return false;
    }
    return writeShadow(why) && writeHostKey(why);
}

// Polls with TCP connects for up to 10 s. It stops early when the process has ended, for example
// after a failed mount or a rejected config, and puts sshd's output into *why.
bool SshRig::waitListening(QString* why)
{
    sshd.waitForStarted(5000);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && sshd.state() == QProcess::Running) {
        QTcpSocket probe;
        // The probe connects from the caller's network namespace, so an address given to placeIn()
        // must be reachable from there.
        probe.connectToHost(listenAddress, kPort);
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
    // An existing sshd_config means that the folder is already filled. Key and password therefore
    // survive stop() and start(), and the key that restartWithNewHostKey() made is not replaced
    // again.
    if (sshd.state() == QProcess::NotRunning && !QFile::exists(path("etc/sshd_config")) && !writeFiles(why))
        return false;
    const QStringList command = {"unshare", "--mount", "--propagation",
                                 "private", "/bin/sh", path("etc/run-sshd")};
    // ip netns exec goes in front, so that unshare, the script and sshd inherit the network
    // namespace.
    if (netns.isEmpty())
        sshd.start(command.first(), command.mid(1));
    else
        sshd.start("ip", QStringList{"netns", "exec", netns} + command);
    return waitListening(why);
}

void SshRig::placeIn(const QString& ns, const QString& address)
{
    netns = ns;
    listenAddress = address;
}

// The entrypoints the real stand-in started: asked to stop (they take their
// planes down), killed when they do not.
void SshRig::stopContainers()
{
    QList<qint64> pids;
    const QDir containers(path("state/containers"));
    for (const QString& name : containers.entryList(QDir::Files)) {
        QFile file(containers.filePath(name));
        // The .image files hold an image tag, not a process id.
        if (name.endsWith(QLatin1String(".image")) || !file.open(QIODevice::ReadOnly)) continue;
        // An empty pid file converts to 0. The check for a positive number matters because kill()
        // treats 0 and negative values as process groups or as every process it may signal.
        if (const qint64 pid = file.readAll().trimmed().toLongLong();
            pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0)
            pids << pid;
    }
    // One deadline covers the whole list: the containers were all asked to stop above and shut
    // down side by side, so the wait is about 15 s in total, not per container.
    const QDeadlineTimer deadline(15000);
    for (const qint64 pid : pids) {
        while (::kill(pid_t(pid), 0) == 0 && !deadline.hasExpired())
            QThread::msleep(50);
        ::kill(pid_t(pid), SIGKILL);
    }
}

QString SshRig::containerLog(const QString& name) const
{
    QFile log(path(QStringLiteral("state/%1.log").arg(name)));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString SshRig::containerPid(const QString& name) const
{
    QFile file(path(QStringLiteral("state/containers/") + name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 pid = file.readAll().trimmed().toLongLong();
    // The pid file can outlive its process, hence the test with signal 0, which sends nothing and
    // just asks whether the process exists.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0 ? QString::number(pid) : QString();
}

void SshRig::stop()
{
    // A docker info still waiting on the stall file can now exit, and the next start() does not
    // begin stalled.
    setStall(false);
    // setsid gave the entrypoints sessions of their own, so ending sshd would leave them running.
    if (realDocker) stopContainers();
    if (sshd.state() == QProcess::NotRunning) return;
    sshd.terminate();
    if (!sshd.waitForFinished(5000)) {
        sshd.kill();
        sshd.waitForFinished(5000);
    }
}

bool SshRig::restartWithNewHostKey(QString* why)
{
    // sshd loads its host key when it starts and holds the port while it runs, so it must end
    // before the key changes.
    stop();
    return writeHostKey(why) && start(why);
}

QString SshRig::hostFingerprint() const
{
    // ssh-keygen -lf prints a line like "256 SHA256:abc... comment (ED25519)", from which the
    // pattern takes the second word. If the tool fails, the result is an empty string.
    QByteArray out;
    runTool("ssh-keygen", {"-lf", path("etc/host_ed25519.pub")}, {}, &out);
    return QRegularExpression(QStringLiteral("SHA256:[A-Za-z0-9+/]+"))
        .match(QString::fromLatin1(out))
        .captured();
}

// A missing log counts as no calls, which is the state right after clearCalls().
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
    // readAll() takes the text out of the process's buffer, so a second call returns just what
    // arrived since the first. It is not a const method, hence the cast.
    return QString::fromUtf8(const_cast<QProcess&>(sshd).readAll());
}

} // namespace OrvoTest
