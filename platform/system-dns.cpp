/*
 * Applies the name resolution rules to the machine and undoes them again, either through
 * systemd-resolved's link settings or by taking over resolv.conf. Each apply takes the locks,
 * loads the record of what an earlier one changed, undoes that if the mode changes or the
 * catch-all is gone, makes the new settings and saves the record. The record in dns-state.json is
 * the only memory between calls, so whatever is changed has to be entered in it. Errors do not
 * stop the sequence: the first one is kept and returned after the remaining steps have run.
 */
#include "platform/system-dns.h"

#include "platform/adapter-dns-table.h"
#include "platform/error-codes.h"
#include "platform/netlink-routes.h"
#include "platform/paths.h"
#include "platform/resolv-conf-file.h"
#include "platform/resolved-client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// Orders the threads of this process; StateLock orders the processes. apply() takes this one
// first.
QMutex applyMutex;

// One apply at a time over all processes: the tunnel process applies, the
// service's sweep undoes. See flock(2).
class StateLock
{
public:
    StateLock()
    {
        if (!ensureDir(programDataDir()).ok()) return;
        fd = ::open(QFile::encodeName(SystemDns::statePath() + QStringLiteral(".lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until the other holder is done; a signal only restarts the wait.
        while (fd >= 0 && ::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~StateLock()
    {
        // Closing the descriptor releases the lock. The lock file stays: if it were removed, two
        // processes could each lock a different file of the same name.
        if (fd >= 0) ::close(fd);
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    int fd = -1;
};

// What an earlier apply changed.
struct Applied
{
    // Empty means that nothing is recorded as applied, and saveState then removes the file.
    QString mode; // "resolved", "resolv.conf" or empty
    quint32 tunnelLink = 0;
    QMap<quint32, QList<ResolvedDomain>> physicalDomains; // links given routing domains: their domains before
};

Applied loadState()
{
    Applied state;
    QFile file(SystemDns::statePath());
    // A missing file yields the empty state, as does text that is not a JSON object.
    if (!file.open(QIODevice::ReadOnly)) return state;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    state.mode = o.value(QLatin1String("mode")).toString();
    state.tunnelLink = quint32(o.value(QLatin1String("tunnelLink")).toInteger());
    const QJsonObject links = o.value(QLatin1String("physicalDomains")).toObject();
    for (auto it = links.begin(); it != links.end(); ++it) {
        QList<ResolvedDomain> domains;
        for (const QJsonValue& d : it.value().toArray())
            domains << ResolvedDomain{d.toObject().value(QLatin1String("name")).toString(),
                                      d.toObject().value(QLatin1String("routingOnly")).toBool()};
        state.physicalDomains.insert(it.key().toUInt(), domains);
    }
    return state;
}

Result saveState(const Applied& state)
{
    if (state.mode.isEmpty()) {
        QFile::remove(SystemDns::statePath());
        return {};
    }
    QJsonObject links;
    for (auto it = state.physicalDomains.begin(); it != state.physicalDomains.end(); ++it) {
        QJsonArray domains;
        for (const ResolvedDomain& d : it.value())
            domains.append(QJsonObject{{"name", d.name}, {"routingOnly", d.routingOnly}});
        // JSON keys are strings, so link 3 is stored as "3"; loadState turns it back with
        // toUInt().
        links.insert(QString::number(it.key()), domains);
    }
    const QJsonObject o{
        {"mode", state.mode}, {"tunnelLink", qint64(state.tunnelLink)}, {"physicalDomains", links}};
    if (const Result rc = ensureDir(programDataDir()); !rc.ok()) return rc;
    // QSaveFile replaces the record only in commit(), so a crash while writing leaves the previous
    // one whole.
    QSaveFile file(SystemDns::statePath());
    if (!file.open(QIODevice::WriteOnly))
        return Result(OrvoError::GenFailure, QStringLiteral("cannot write dns-state.json"));
    file.write(QJsonDocument(o).toJson());
    return file.commit() ? Result()
                         : Result(OrvoError::GenFailure, QStringLiteral("cannot write dns-state.json"));
}

QList<SocketAddress> addresses(const QStringList& servers)
{
    QList<SocketAddress> out;
    for (const QString& text : servers) {
        SocketAddress a;
        // Texts that are no address are dropped, so the list can come back shorter or empty;
        // apply() relies on this when it looks for a usable catch-all.
        if (SocketAddress::parse(text.trimmed(), &a)) out << a;
    }
    return out;
}

// The link the servers are reached through: the one that was given them as
// its adapter DNS, else the one the routes lead to.
quint32 linkOf(const QList<SocketAddress>& servers)
{
    // 0 stands for "no link" in the results here. Only the first server decides; the others are
    // assumed by the callers to share its link.
    if (servers.isEmpty()) return 0;
    if (const NetLuid luid = AdapterDnsTable::instance().linkWithServer(servers.first())) {
        quint32 index = 0;
        if (NetlinkLinks::luidToIndex(luid, &index) == 0) return index;
    }
    quint32 index = 0;
    return NetlinkRoutes::bestInterface(servers.first(), &index) == 0 ? index : 0;
}

// The step whose result is passed as `next` has already run by then, so an earlier error hides a
// later one but does not prevent the later step.
Result keepFirst(Result first, const Result& next)
{
    return first.ok() ? next : first;
}

Result undoResolved(Applied* state)
{
    Result rc;
    if (state->tunnelLink != 0) {
        const Result r = ResolvedClient::revertLink(state->tunnelLink);
        // A tunnel link that is gone took its settings with it.
        if (r.code() != OrvoError::NotFound) rc = keepFirst(rc, r);
    }
    for (auto it = state->physicalDomains.begin(); it != state->physicalDomains.end(); ++it) {
        // Replaces the whole domain list of the link with the one recorded before the first
        // change.
        const Result r = ResolvedClient::setLinkDomains(it.key(), it.value());
        if (r.code() != OrvoError::NotFound) rc = keepFirst(rc, r);
    }
    state->tunnelLink = 0;
    state->physicalDomains.clear();
    return rc;
}

Result undo(Applied* state)
{
    Result rc;
    if (state->mode == QLatin1String("resolved")) rc = undoResolved(state);
    ResolvConfFile file(SystemDns::resolvConfPath());
    // Runs whatever the mode was, not only after a resolv.conf takeover.
    rc = keepFirst(rc, file.restore());
    // After an error the mode stays set, so the record stays on disk and a later undo still has
    // something to start from.
    if (rc.ok()) state->mode.clear();
    return rc;
}

Result applyResolved(const DnsRoute& catchAll, const QList<DnsRoute>& routes, Applied* state)
{
    const QList<SocketAddress> servers = addresses(catchAll.servers);
    const quint32 tunnel = linkOf(servers);
    // Leaves before anything is changed or recorded for the new tunnel.
    if (tunnel == 0) return Result(OrvoError::NotFound, QStringLiteral("no link leads to the tunnel DNS"));
    // The tunnel DNS has moved to another link; the old one would otherwise keep its catch-all
    // domain.
    if (state->tunnelLink != 0 && state->tunnelLink != tunnel) {
        ResolvedClient::revertLink(state->tunnelLink);
        state->tunnelLink = 0;
    }
    // Recorded before the first call to resolved, so that settings made only in part are undone
    // too.
    state->mode = QStringLiteral("resolved");
    state->tunnelLink = tunnel;
    Result rc = ResolvedClient::setLinkDns(tunnel, servers);
    rc = keepFirst(rc, ResolvedClient::setLinkDomains(tunnel, {{QStringLiteral("."), true}}));
    rc = keepFirst(rc, ResolvedClient::setLinkDefaultRoute(tunnel, true));

    QMap<quint32, QList<ResolvedDomain>> excluded;
    for (const DnsRoute& r : routes) {
        if (r.namespaceName == QLatin1String(".")) continue;
        const quint32 link = linkOf(addresses(r.servers));
        QString name = r.namespaceName;
        // resolved's domains have no leading dot: ".corp.example" becomes "corp.example".
        if (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
        // Rules served through the tunnel itself need no entry, because "." already sends their
        // names there.
        if (link != 0 && link != tunnel && !name.isEmpty()) excluded[link] << ResolvedDomain{name, true};
    }
    for (auto it = state->physicalDomains.begin(); it != state->physicalDomains.end();) {
        if (excluded.contains(it.key())) {
            ++it;
            continue;
        }
        // No rule uses this link any more, so it gets its recorded domains back and leaves the
        // record. erase() returns the next iterator, hence no ++ in this branch.
        ResolvedClient::setLinkDomains(it.key(), it.value());
        it = state->physicalDomains.erase(it);
    }
    for (auto it = excluded.begin(); it != excluded.end(); ++it) {
        // Read only the first time a link is used. On a later apply its current domains already
        // include ours, which would then be recorded as the original ones.
        if (!state->physicalDomains.contains(it.key())) {
            QList<ResolvedDomain> before;
            if (const Result r = ResolvedClient::linkDomains(it.key(), &before); !r.ok()) {
                rc = keepFirst(rc, r);
                // Without the earlier domains there would be nothing to restore, so this link is
                // left as it is.
                continue;
            }
            state->physicalDomains.insert(it.key(), before);
        }
        // Starts from the recorded domains, not the current ones, so dropped rules vanish: with
        // "lan" before, a rule "a" gave lan and a; if "b" replaces it, the link gets lan and b.
        QList<ResolvedDomain> domains = state->physicalDomains.value(it.key());
        for (const ResolvedDomain& d : it.value())
            if (!domains.contains(d)) domains << d;
        rc = keepFirst(rc, ResolvedClient::setLinkDomains(it.key(), domains));
    }
    return rc;
}

} // namespace

QString SystemDns::resolvConfPath()
{
    const QString path = qEnvironmentVariable("ORVO_RESOLV_CONF");
    return path.isEmpty() ? QStringLiteral("/etc/resolv.conf") : path;
}

QString SystemDns::statePath()
{
    return programDataDir() + QStringLiteral("/dns-state.json");
}

bool SystemDns::usesResolved()
{
    return ResolvedClient::isRunning() || ResolvConfFile(resolvConfPath()).pointsIntoResolved();
}

Result SystemDns::apply(const QList<DnsRoute>& routes)
{
    QMutexLocker hold(&applyMutex);
    StateLock lock;
    Applied state = loadState();
    const DnsRoute* catchAll = nullptr;
    // The first "." rule with at least one readable address wins; a "." rule without any counts as
    // absent.
    for (const DnsRoute& r : routes)
        if (!catchAll && r.namespaceName == QLatin1String(".") && !addresses(r.servers).isEmpty())
            catchAll = &r;
    Result rc;
    const bool resolved = catchAll && usesResolved();
    const QString mode = !catchAll  ? QString()
                         : resolved ? QStringLiteral("resolved")
                                    : QStringLiteral("resolv.conf");
    // The old mode is undone before the new one starts. Without a catch-all undo() runs even if no
    // mode is recorded.
    if (state.mode != mode || !catchAll) rc = undo(&state);
    if (catchAll && resolved) {
        rc = keepFirst(rc, applyResolved(*catchAll, routes, &state));
    } else if (catchAll) {
        QStringList servers;
        for (const SocketAddress& a : addresses(catchAll->servers))
            servers << a.toString();
        ResolvConfFile file(resolvConfPath());
        const Result r = file.takeOver(servers);
        // Decided by whether the original is held, not by takeOver's result, so a takeover that
        // failed after that point is still recorded for undo().
        if (file.holdsOriginal()) state.mode = mode;
        rc = keepFirst(rc, r);
    }
    // Saved after errors as well, since some of the settings may be in force.
    return keepFirst(rc, saveState(state));
}

Result SystemDns::flushCaches()
{
    if (!ResolvedClient::isRunning()) return {};
    return ResolvedClient::flushCaches();
}

} // namespace OrvoPlatform
