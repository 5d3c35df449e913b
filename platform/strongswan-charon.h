// The private charon instance of the IKEv2 connection: its root-only folder
// under the program-data folder, its strongswan.conf, the daemon itself and
// the swanctl runs that talk to it over its own control socket.
//
// charon keeps its pid file at a fixed path, so it runs in a mount namespace
// of its own in which the instance's run folder is bound on /run: it never
// meets a system charon or another instance. It runs in a process group of
// its own with SIGKILL as its parent-death signal, and stop() kills the group
// and reaps it. The parent-death signal follows the thread that forked, so
// start() must be called from a thread that lives as long as the session.
//
// User-space ESP (kernel-libipsec: ESP in UDP on a TUN device), because this
// kernel has no ESP; charon's own routes go to a table that only packets
// carrying kCharonRouteMark use, so routing stays with the route manager.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace OrvoPlatform {

class StrongswanCharon
{
public:
    static constexpr const char* kCharonPath = "/usr/lib/ipsec/charon";
    static constexpr const char* kSwanctlPath = "/usr/sbin/swanctl";
    static constexpr quint32 kCharonRouteTable = 20306;
    static constexpr quint32 kCharonRouteMark = 0x4f524b31;

    // `folder`: the instance's folder; empty: <programData>/ipsec.
    explicit StrongswanCharon(const QString& folder = {});
    ~StrongswanCharon();
    StrongswanCharon(const StrongswanCharon&) = delete;
    StrongswanCharon& operator=(const StrongswanCharon&) = delete;

    QString folder() const { return root; }
    QString runFolder() const;     // /run inside charon's namespace
    QString swanctlFolder() const; // swanctl.conf and the entry
    QString socketPath() const;
    QString confPath() const;
    QString logPath() const;

    // strongswan.conf of the instance (paths as charon sees them, under /run).
    static QByteArray buildConf();

    // Makes the folders (0700) and writes strongswan.conf; 5 when it cannot.
    Result prepare();
    // Starts charon and waits up to `waitMs` for its control socket to answer;
    // at once when it runs. Win32 codes: 2 when charon is not installed,
    // 1460 when it did not answer (it is then stopped), the failing call's.
    Result start(int waitMs);
    // SIGTERM to the group, SIGKILL after `graceMs`, reaped; then the run
    // folder's leftovers go. Nothing when it does not run.
    void stop(int graceMs = 3000);
    bool isRunning();
    qint64 pid();

    // Runs swanctl with `args` and the instance's socket; fails with 2 when
    // it could not start, 1460 when it outlived `limitMs` (it is then killed).
    // `onLine` gets each output line as it comes.
    Result swanctl(const QStringList& args, int limitMs, int* exitCode, QString* output,
                   const std::function<void(const QString&)>& onLine = {});

    // Removes what an earlier run left in the run and swanctl folders.
    void sweep();

private:
    bool reapLocked(bool wait); // lock held
    void removeLeftovers();

    QString root;
    QMutex lock; // guards child
    qint64 child = 0;
};

} // namespace OrvoPlatform
