/*
 * Routes chosen programs around the tunnel, or everyone but them, by cgroup membership. apply()
 * builds the plumbing through setUp(): a cgroup, an nftables table that marks packets by
 * membership, and policy routes that send marked packets to the physical interface. scanLocked()
 * then sorts the running processes in or out, and the listener thread adds programs as they are
 * executed. `mutex` guards the state shared with that thread; methods ending in Locked, as well as
 * setUp() and tearDown(), expect it to be held. tearDown() undoes whatever setUp() managed to do,
 * so it also serves after a partial failure.
 */
#include "platform/split-tunnel-component.h"

#include "platform/cgroup-hierarchy.h"
#include "platform/error-codes.h"
#include "platform/filter-engine.h"
#include "platform/nft-session.h"
#include "platform/paths.h"
#include "platform/policy-routing.h"
#include "platform/process-snapshot.h"
#include "platform/socket-address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <nftables/libnftables.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

const char* kTable = "orvo_split";
// Bounds the walk up the parents: /proc is read step by step while processes come and go, so the
// chain is not a consistent snapshot.
constexpr int kMaxAncestors = 64;
constexpr int kNotSupported = 50; // ERROR_NOT_SUPPORTED

// An unreadable file gives empty text. Processes can vanish at any moment, and the callers treat
// empty as "nothing there".
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& text)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The whole text goes out in one write, because the kernel acts on a cgroup.procs write at
    // once and reports a refused move as that write's error.
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// The inode number of the ns/net entry identifies the network namespace: two processes share one
// when the numbers are equal. 0 means it could not be read.
quint64 netnsOf(const QString& pid)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(QStringLiteral("/proc/%1/ns/net").arg(pid)).constData(), &st) == 0
               ? quint64(st.st_ino)
               : 0;
}

// The unified hierarchy's path of a process ("0::/path" in /proc/<pid>/cgroup).
QString cgroupOf(quint32 pid)
{
    for (const QByteArray& line : readFile(QStringLiteral("/proc/%1/cgroup").arg(pid)).split('\n'))
        if (line.startsWith("0::")) return QString::fromUtf8(line.mid(3));
    return {};
}

quint32 parentOf(quint32 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The program name stands in parentheses and may itself hold spaces or a ")", so the last ")"
    // is taken. For "42 (a) b) S 7 1" the rest is "S 7 1", and field 1 is the parent, 7.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toUInt() : 0;
}

QList<quint32> pidsOf(const QString& cgroupDir)
{
    QList<quint32> out;
    for (const QByteArray& line : readFile(cgroupDir + QStringLiteral("/cgroup.procs")).split('\n'))
        if (const quint32 pid = line.trimmed().toUInt()) out << pid;
    return out;
}

} // namespace

SplitTunnelComponent& SplitTunnelComponent::instance()
{
    static SplitTunnelComponent component;
    return component;
}

SplitTunnelComponent::SplitTunnelComponent()
{
    openEvents();
}

SplitTunnelComponent::~SplitTunnelComponent()
{
    // Needed by tearDown(), which releases and retakes the mutex. It also joins the listener, so
    // the descriptors below are closed when no thread polls them any more.
    QMutexLocker lock(&mutex);
    tearDown();
    if (eventSocket >= 0) ::close(eventSocket);
    if (stopEvent >= 0) ::close(stopEvent);
}

QString SplitTunnelComponent::cgroupName()
{
    const QString name = qEnvironmentVariable("ORVO_SPLIT_CGROUP");
    // The name has to be a single folder directly below the root, as the nftables rule matches at
    // level 1. "a/b" or "../x" therefore falls back to the default.
    return name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
               ? QStringLiteral("orvo-split")
               : name;
}

QString SplitTunnelComponent::cgroupPath()
{
    const QString root = cgroupRoot();
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + cgroupName();
}

bool SplitTunnelComponent::isActive() const
{
    QMutexLocker lock(&mutex);
    return active;
}

QString SplitTunnelComponent::lastFailure() const
{
    QMutexLocker lock(&mutex);
    return failure;
}

QList<quint32> SplitTunnelComponent::members() const
{
    QMutexLocker lock(&mutex);
    // Read from the kernel at each call, so children that inherited the cgroup are included.
    return active ? pidsOf(cgroupPath()) : QList<quint32>();
}

Result SplitTunnelComponent::apply(const SplitRules& rules)
{
    QMutexLocker lock(&mutex);
    // The rule plane decides: without an application rule the names and
    // process ids that go with it route nothing.
    const bool wanted = rules.mode != 0 && !rules.paths.isEmpty();
    if (!wanted) {
        tearDown();
        // Forgets the old rules, so later comparisons do not meet them.
        current = SplitRules();
        return {};
    }
    if (!available()) return Result(kNotSupported, QStringLiteral("no unified (v2) cgroup hierarchy"));
    // The mode is written into the nftables rules and the interface into the bypass routes, so a
    // change of either needs a rebuild. Changed paths, names or process ids need just the scan
    // below.
    if (active && (current.mode != rules.mode || current.physicalIfIndex != rules.physicalIfIndex))
        tearDown();
    failure.clear();
    if (!active) {
        if (const Result rc = setUp(rules); !rc.ok()) {
            // The reason is stored before the clean-up, which runs nft again and would replace its
            // error buffer.
            failure = rc.text().isEmpty() ? QStringLiteral("error %1").arg(rc.code()) : rc.text();
            tearDown();
            return rc;
        }
    }
    current = rules;
    // Both `current` and `listed` must be in place before the scan, as matchesLocked() reads them.
    listed = QSet<quint32>(rules.pids.begin(), rules.pids.end());
    scanLocked();
    return {};
}

Result SplitTunnelComponent::addProcess(quint32 pid)
{
    QMutexLocker lock(&mutex);
    if (!active) return OrvoError::InvalidParameter;
    // Recorded even if the process cannot be moved now, so a later scan still treats it as listed.
    current.pids << pid;
    listed << pid;
    // A process of another network namespace does not use the routes changed here, and the service
    // itself stays where it is.
    if (netnsOf(QString::number(pid)) == ownNetns && pid != ProcessSnapshot::currentProcessId())
        moveInLocked(pid);
    return {};
}

Result SplitTunnelComponent::runNft(const QString& commands)
{
    // Created on first use and kept until tearDown(): the table is owned by this context's netlink
    // socket, so closing it would remove the table.
    if (!nft) {
        nft = nft_ctx_new(NFT_CTX_DEFAULT);
        if (!nft) return OrvoError::NotEnoughMemory;
        // Buffered, so the error text can go into the Result instead of to the service's stderr.
        nft_ctx_buffer_output(nft);
        nft_ctx_buffer_error(nft);
    }
    const int rc = nft_run_cmd_from_buffer(nft, commands.toUtf8().constData());
    closeNetfilterSocketsOnExec();
    if (rc == 0) return {};
    return Result(
        OrvoError::GenFailure,
        QStringLiteral("nft failed: %1").arg(QString::fromUtf8(nft_ctx_get_error_buffer(nft)).trimmed()));
}

// Creates the cgroup, the nftables table and the routes, in that order, since the rules name the
// cgroup by path and nft looks it up when they are loaded. It returns at the first failure and
// leaves the clean-up to apply().
Result SplitTunnelComponent::setUp(const SplitRules& rules)
{
    // The namespace whose routing we change now; only its processes are moved.
    ownNetns = netnsOf(QStringLiteral("self"));
    const QString dir = cgroupPath();
    // An existing folder is accepted; it may remain from a run that ended without tearDown().
    if (::mkdir(QFile::encodeName(dir).constData(), 0755) != 0 && errno != EEXIST)
        return Result::fromErrno(QStringLiteral("mkdir(%1)").arg(dir), errno);
    // Set before anything else can fail, so that tearDown() removes the folder even if the table
    // was not created.
    cgroupMade = true;
    // nftables resolves the path below /sys/fs/cgroup; the level is the depth in the hierarchy.
    const QString below = dir.mid(QStringLiteral("/sys/fs/cgroup/").size());
    // For "/sys/fs/cgroup/orvo-split" the path given to nft is "orvo-split", one level deep.
    const QString member = QStringLiteral("socket cgroupv2 level 1 \"%1\"").arg(below);
    const QString mark = QStringLiteral("0x%1").arg(kBypassMark, 0, 16);
    const QString table = QString::fromLatin1(kTable);
    // Rules run in this order, so the returns have to stand before the marking rule. In include
    // mode the members return and the rest are marked; otherwise the members are marked. A chain
    // of type route makes the kernel look up the route again when the mark changes. `flags owner`
    // ties the table to our netlink socket, so it disappears with the process, even after a crash.
    QStringList lines{
        QStringLiteral("create table inet %1 { flags owner; }").arg(table),
        QStringLiteral("add chain inet %1 reroute { type route hook output priority mangle; policy accept; }")
            .arg(table),
        // The service's own sockets are never rerouted.
        QStringLiteral("add rule inet %1 reroute meta mark 0x%2 return")
            .arg(table)
            .arg(kPermitSocketMark, 0, 16),
        QStringLiteral("add rule inet %1 reroute oifname \"lo\" return").arg(table),
        // Names are resolved the way the DNS settings say, by every program.
        QStringLiteral("add rule inet %1 reroute meta l4proto { tcp, udp } th dport { 53, 853 } return")
            .arg(table),
        // Exclude mode marks the members; include mode everyone else (also a
        // process of the hierarchy's root, which has no ancestor at level 1).
        rules.mode == 2 ? QStringLiteral("add rule inet %1 reroute %2 return").arg(table, member)
                        : QStringLiteral("add rule inet %1 reroute %2 meta mark set meta mark | %3")
                              .arg(table, member, mark),
        rules.mode == 2
            ? QStringLiteral("add rule inet %1 reroute meta mark set meta mark | %2").arg(table, mark)
            : QString(),
        // The source address was picked for the tunnel before the mark rerouted the packet.
        QStringLiteral(
            "add chain inet %1 source { type nat hook postrouting priority srcnat; policy accept; }")
            .arg(table),
        QStringLiteral("add rule inet %1 source meta mark & %2 == %2 oifname != \"lo\" masquerade")
            .arg(table, mark)};
    // Outside include mode one entry is an empty string and is dropped here.
    lines.removeAll(QString());
    // Sent as one buffer, so nftables applies it as one transaction: all of the table or none of
    // it.
    if (const Result rc = runNft(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')); !rc.ok()) return rc;
    active = true;

    // Unlike the table, rules and routes outlive the process. Leftovers are removed first, so they
    // are neither doubled nor mixed with another interface's.
    PolicyRouting::removeRules(kRulePriority);
    PolicyRouting::removeRules(kRulePriority + 1);
    PolicyRouting::flushTable(kBypassTable);
    for (const quint16 family : {quint16(FamilyV4), quint16(FamilyV6)}) {
        // Marked packets take every route but the tunnel's catch-all ones and the
        // default route, and then the physical interface's default route.
        if (const Result rc = PolicyRouting::addMarkRule(family, kRulePriority, kBypassMark, 254, 1);
            !rc.ok())
            return rc;
        // The kernel tries lower priority numbers first, so this table is consulted when the rule
        // above found no usable route.
        if (const Result rc =
                PolicyRouting::addMarkRule(family, kRulePriority + 1, kBypassMark, kBypassTable);
            !rc.ok())
            return rc;
    }
    PolicyRouting::copyDefaultRoutes(rules.physicalIfIndex, kBypassTable);

    // Another attempt in case opening failed when the component was made. Without events the split
    // still works, but programs started later are sorted at the next scan.
    if (eventSocket < 0) openEvents();
    // The new thread waits for the mutex at its first exec event, so it cannot act on rules that
    // apply() has not stored yet.
    if (eventSocket >= 0 && stopEvent >= 0 && !listener.joinable())
        listener = std::thread([this] { eventLoop(); });
    return {};
}

// Stops the listener first, then undoes the set-up. The caller must hold the mutex; it is released
// for a while in the middle and held again on return.
void SplitTunnelComponent::tearDown()
{
    if (listener.joinable()) {
        const quint64 one = 1;
        if (::write(stopEvent, &one, sizeof one) != sizeof one) {
        }
        mutex.unlock(); // the listener may be waiting for it
        listener.join();
        mutex.lock();
        // The eventfd stays readable until it is read. Without this the next listener would see
        // the old stop signal and end at once.
        quint64 drained = 0;
        if (::read(stopEvent, &drained, sizeof drained) < 0) {
        }
    }
    // Nothing was built, so nothing is touched; repeated calls are harmless.
    if (!active && !cgroupMade) return;
    // Before rmdir, since the kernel refuses to remove a cgroup that still has processes.
    moveAllBackLocked();
    const QString dir = cgroupPath();
    if (!dir.isEmpty()) ::rmdir(QFile::encodeName(dir).constData());
    cgroupMade = false;
    if (nft) {
        // If set-up failed before the table existed, this command fails, and that is ignored.
        runNft(QStringLiteral("delete table inet %1\n").arg(QString::fromLatin1(kTable)));
        nft_ctx_free(nft);
        nft = nullptr;
    }
    PolicyRouting::removeRules(kRulePriority);
    PolicyRouting::removeRules(kRulePriority + 1);
    PolicyRouting::flushTable(kBypassTable);
    originalCgroup.clear();
    listed.clear();
    active = false;
}

// Decides by process id first, then by full path, then by file name. It looks at this process
// alone; callers walk the ancestors.
bool SplitTunnelComponent::matchesLocked(quint32 pid) const
{
    if (listed.contains(pid)) return true;
    const QString exe = ProcessSnapshot::imagePath(pid);
    // Without an image path there is nothing to compare the rules with.
    if (exe.isEmpty()) return false;
    const QString name = QFileInfo(exe).fileName();
    for (const QString& path : current.paths)
        if (path.compare(exe, Qt::CaseInsensitive) == 0) return true;
    // A rule may carry the Windows ending: "app.exe" matches /usr/bin/app, because "app" + ".exe"
    // is compared too.
    for (const QString& rule : current.names)
        if (rule.compare(name, Qt::CaseInsensitive) == 0 ||
            rule.compare(name + QLatin1String(".exe"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void SplitTunnelComponent::moveInLocked(quint32 pid)
{
    // Our own programs keep their traffic where the service puts it.
    const QString exe = ProcessSnapshot::imagePath(pid);
    // The "/" keeps a folder that merely begins with the same name, such as "/opt/x-other" for
    // "/opt/x", from matching.
    if (exe.startsWith(applicationDir() + QLatin1Char('/'))) return;
    const QString from = cgroupOf(pid);
    const QString ours = QLatin1Char('/') + cgroupName();
    // A process already inside is left alone. Otherwise our own cgroup would be recorded as its
    // origin and it could not be sent back.
    if (from.isEmpty() || from == ours) return;
    if (writeFile(cgroupPath() + QStringLiteral("/cgroup.procs"), QByteArray::number(pid)))
        originalCgroup.insert(pid, from);
}

// Brings the cgroup in line with the current rules in three steps: find the processes that match
// directly, add their descendants, then move members out and wanted processes in.
void SplitTunnelComponent::scanLocked()
{
    const quint32 self = ProcessSnapshot::currentProcessId();
    QList<quint32> pids;
    QSet<quint32> direct;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const quint32 pid = entry.toUInt();
        // Entries of /proc that are not numbers, such as "sys", convert to 0 and are skipped.
        if (pid == 0 || pid == self || netnsOf(entry) != ownNetns) continue;
        pids << pid;
        if (matchesLocked(pid)) direct << pid;
    }
    QSet<quint32> wanted;
    for (const quint32 pid : pids) {
        quint32 p = pid;
        // Starts at the process itself and climbs. If 300 has parent 200, whose parent 100
        // matches, 300 is wanted too. The walk stops before process 1, so a rule that matches init
        // does not take in the whole system; an unreadable parent gives 0 and ends it as well.
        for (int depth = 0; p > 1 && depth < kMaxAncestors; ++depth, p = parentOf(p)) {
            if (direct.contains(p)) {
                wanted << pid;
                break;
            }
        }
    }
    const QString root = cgroupRoot();
    for (const quint32 pid : pidsOf(cgroupPath())) {
        // What remains after this are members that no longer match, or whose ancestor no longer
        // does.
        if (wanted.contains(pid)) continue;
        const QString back = originalCgroup.value(pid, QStringLiteral("/"));
        // The cgroup a process came from may be gone by now; the root is the fallback.
        if (!writeFile(root + back + QStringLiteral("/cgroup.procs"), QByteArray::number(pid)))
            writeFile(root + QStringLiteral("/cgroup.procs"), QByteArray::number(pid));
        originalCgroup.remove(pid);
    }
    // Processes that are already members are skipped by moveInLocked().
    for (const quint32 pid : wanted)
        moveInLocked(pid);
}

void SplitTunnelComponent::moveAllBackLocked()
{
    const QString root = cgroupRoot();
    // Children forked inside the cgroup have no recorded origin. They go to that of a recorded
    // member, or to the root if there is none.
    const QString fallback = originalCgroup.isEmpty() ? QStringLiteral("/") : originalCgroup.first();
    // Twice: a member may fork while the first pass runs.
    for (int pass = 0; pass < 2; ++pass) {
        // The list is read anew in each pass, which is how the second one finds late children.
        for (const quint32 pid : pidsOf(cgroupPath())) {
            const QString back = originalCgroup.value(pid, fallback);
            if (!writeFile(root + back + QStringLiteral("/cgroup.procs"), QByteArray::number(pid)))
                writeFile(root + QStringLiteral("/cgroup.procs"), QByteArray::number(pid));
        }
    }
}

// The kernel's process events (connector, CN_IDX_PROC); they reach only
// sockets of the first network namespace, so it is opened when the component
// is made. See connector(4) of the kernel documentation.
void SplitTunnelComponent::openEvents()
{
    // Listening to process events needs privileges that an ordinary user lacks, so nothing is
    // opened.
    if (::geteuid() != 0) return;
    // Made once and kept across retries; the destructor closes it.
    if (stopEvent < 0) stopEvent = ::eventfd(0, EFD_CLOEXEC);
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
    if (fd < 0) return;
    sockaddr_nl local = {};
    local.nl_family = AF_NETLINK;
    local.nl_groups = CN_IDX_PROC;
    // nlmsghdr, cn_msg and the operation, back to back.
    alignas(nlmsghdr) char listen[NLMSG_LENGTH(sizeof(cn_msg) + sizeof(quint32))] = {};
    auto* header = reinterpret_cast<nlmsghdr*>(listen);
    // The length covers the headers and the operation: 16 for nlmsghdr, 20 for cn_msg and 4 for
    // the operation make 40 bytes.
    header->nlmsg_len = sizeof listen;
    header->nlmsg_type = NLMSG_DONE;
    auto* message = static_cast<cn_msg*>(NLMSG_DATA(header));
    message->id.idx = CN_IDX_PROC;
    message->id.val = CN_VAL_PROC;
    message->len = sizeof(quint32);
    const quint32 op = PROC_CN_MCAST_LISTEN;
    std::memcpy(message->data, &op, sizeof op);
    // Bound to the group before subscribing, so the events that follow have a socket to reach.
    // `eventSocket` is set once both steps succeed; until then it stays -1 and setUp() may try
    // again.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::send(fd, &listen, sizeof listen, 0) != ssize_t(sizeof listen)) {
        ::close(fd);
        return;
    }
    eventSocket = fd;
}

// Body of the listener thread. It waits without the mutex and takes it for one event at a time, so
// apply() and tearDown() can run in between.
void SplitTunnelComponent::eventLoop()
{
    alignas(nlmsghdr) char buf[4096];
    for (;;) {
        pollfd fds[2] = {{eventSocket, POLLIN, 0}, {stopEvent, POLLIN, 0}};
        // After EINTR both `revents` are still 0 from the initialiser above, so the loop simply
        // goes round again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const ssize_t got = ::recv(eventSocket, buf, sizeof buf, 0);
        // A failed receive, for example after the socket's buffer overflowed, loses events but
        // does not end the thread.
        if (got <= 0) continue;
        int n = int(got);
        for (auto* nlh = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(nlh, n); nlh = NLMSG_NEXT(nlh, n)) {
            const auto* msg = static_cast<const cn_msg*>(NLMSG_DATA(nlh));
            const auto* event = reinterpret_cast<const proc_event*>(msg->data);
            // Forks need no handling, since a child starts in its parent's cgroup. An exec is when
            // the image path changes and a rule may begin to match.
            if (event->what != proc_event::PROC_EVENT_EXEC) continue;
            const quint32 pid = event->event_data.exec.process_tgid;
            QMutexLocker lock(&mutex);
            // Checked under the lock, since the split may have been taken down while this event
            // waited.
            if (!active || pid == ProcessSnapshot::currentProcessId() ||
                netnsOf(QString::number(pid)) != ownNetns)
                continue;
            quint32 p = pid;
            for (int depth = 0; p > 1 && depth < kMaxAncestors; ++depth, p = parentOf(p)) {
                // The same walk as in scanLocked(), for one process: a match on it or on an
                // ancestor moves the process that was executed, not the ancestor.
                if (matchesLocked(p)) {
                    moveInLocked(pid);
                    break;
                }
            }
        }
    }
}

} // namespace OrvoPlatform
