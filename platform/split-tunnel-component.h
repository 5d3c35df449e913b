// Split tunnelling by application, what the split-tunnel driver does done
// with Linux means: a cgroup of its own in the unified (v2) hierarchy that
// the processes of the rules are moved into (at once when the rules change,
// and as they start, from the kernel's process events; their children
// inherit it), an nftables table that marks the packets of bypassing sockets
// (`socket cgroupv2`), and policy routing that sends marked packets past the
// tunnel: in exclude mode the cgroup's, in include mode everyone else's.
// Process-wide, like the driver's kernel state. Only processes of the
// caller's network namespace are moved, and never the caller itself or a
// program of the application folder.
#pragma once

#include "platform/cgroup-hierarchy.h"
#include "platform/filter-engine.h"
#include "platform/result.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

struct nft_ctx;

namespace OrvoPlatform {

struct SplitRules
{
    int mode = 0; // 1 exclude (the listed bypass), 2 include (only the listed use the tunnel); 0 off
    quint32 physicalIfIndex = 0; // where bypassing traffic leaves
    QStringList paths;           // executables, compared without regard to case
    QStringList names;           // executable file names, the same
    QList<quint32> pids;         // processes listed by id
    bool operator==(const SplitRules&) const = default;
};

class SplitTunnelComponent
{
public:
    // Packets of bypassing sockets carry this bit.
    static constexpr quint32 kBypassMark = kSplitBypassMark;
    static constexpr quint32 kRulePriority = 20300; // and the next one
    static constexpr quint32 kBypassTable = 20302;

    static SplitTunnelComponent& instance();

    // The unified hierarchy's mount point; empty when there is none.
    static QString cgroupRoot() { return CgroupHierarchy::unifiedRoot(); }
    static bool available() { return !cgroupRoot().isEmpty(); }
    // "orvo-split", or the name ORVO_SPLIT_CGROUP gives (tests).
    static QString cgroupName();
    // Our cgroup's folder; empty without a hierarchy.
    static QString cgroupPath();

    // Puts `rules` in force; mode 0 or no path rule takes everything down again.
    Result apply(const SplitRules& rules);
    // One more listed process (and its children), without a new scan.
    Result addProcess(quint32 pid);
    bool isActive() const;
    // Why the last apply failed; empty after one that succeeded.
    QString lastFailure() const;
    // Members moved in by us, for tests.
    QList<quint32> members() const;

    SplitTunnelComponent(const SplitTunnelComponent&) = delete;
    SplitTunnelComponent& operator=(const SplitTunnelComponent&) = delete;

private:
    SplitTunnelComponent();
    ~SplitTunnelComponent();

    Result setUp(const SplitRules& rules);
    void tearDown();
    Result runNft(const QString& commands);
    void scanLocked();
    bool matchesLocked(quint32 pid) const;
    void moveInLocked(quint32 pid);
    void moveAllBackLocked();
    void openEvents();
    void eventLoop();

    mutable QMutex mutex;
    SplitRules current;
    bool active = false;
    bool cgroupMade = false;
    QString failure;
    nft_ctx* nft = nullptr;
    QMap<quint32, QString> originalCgroup; // pid -> its cgroup before we moved it
    QSet<quint32> listed;
    quint64 ownNetns = 0;
    int eventSocket = -1;
    int stopEvent = -1;
    std::thread listener;
};

} // namespace OrvoPlatform
