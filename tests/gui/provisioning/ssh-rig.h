// A loopback SSH server for provisioning tests: OpenSSH's sshd on 127.0.0.1 in
// the test's private network namespace and in a private mount namespace of its
// own, where root has a known password (a private copy of /etc/shadow) and
// /usr/local/sbin holds stand-ins for docker, reboot and apt-get that record
// their calls and run nothing. /opt, /root and /usr/local/bin are private
// folders, so our real orvo-install.sh and orvo-server run without touching
// the host. sshd takes keys as well as passwords (none is authorized), as a
// stock server does, so a client that offers keys shows in its log. Needs
// root; the caller enters its network namespace first.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace OrvoTest {

class SshRig
{
public:
    static constexpr const char* kHost = "127.0.0.1";
    static constexpr int kPort = 2222;
    static constexpr int kClosedPort = 2223;

    explicit SshRig(const QString& rootPassword);
    ~SshRig();
    SshRig(const SshRig&) = delete;
    SshRig& operator=(const SshRig&) = delete;

    // Before start(): sshd runs in the network namespace `netns` on `address`
    // (by default the caller's own, on kHost).
    void placeIn(const QString& netns, const QString& address);
    // Before start(): the docker stand-in builds and runs the images for real
    // (the Dockerfile's steps, the entrypoint with the state folder) instead of
    // only recording the calls.
    bool realDocker = false;
    QString address() const { return listenAddress; }
    // What a container's entrypoint printed (real stand-in only).
    QString containerLog(const QString& name) const;
    // The process id of a running container's entrypoint, as text; empty when none runs.
    QString containerPid(const QString& name) const;

    bool start(QString* why);
    void stop();
    // A new host key, then sshd again on the same port.
    bool restartWithNewHostKey(QString* why);

    // The fingerprint of the key sshd shows, as ssh-keygen -l prints it.
    QString hostFingerprint() const;

    // The stand-ins' calls, one line each ("docker ps -a ...", "reboot").
    QStringList calls() const;
    void clearCalls();
    // While on, the docker stand-in's "info" waits without a word.
    void setStall(bool on);

    // The server's /root and /opt as the host sees them.
    QString rootHome() const;
    QString optDir() const;
    // Text sshd has logged so far.
    QString sshdLog() const;

private:
    bool writeFiles(QString* why);
    bool writeHostKey(QString* why);
    bool writeShadow(QString* why);
    void writeStandIns();
    bool waitListening(QString* why);
    QString path(const QString& name) const;
    void stopContainers();

    QString password;
    QString netns;
    QString listenAddress = QString::fromLatin1(kHost);
    QTemporaryDir dir{QStringLiteral("/tmp/orvo-rig-XXXXXX")};
    QProcess sshd;
};

} // namespace OrvoTest
