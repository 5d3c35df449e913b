/*
 * Runs one IKEv2 connection at a time by driving a private charon through swanctl. writeEntry()
 * has to come before dial(), which ends any earlier connection, starts charon, writes the
 * credentials file and starts the worker thread. The worker loads the configuration, initiates,
 * turns charon's output into dial states for the notifier, and then stays to watch for the
 * session's end. The mutex guards the entry, handle, detail and miniport, while `state` and
 * `stopping` are atomics shared by both threads. hangUp() ends the SA, stops charon and joins the
 * worker, in that order.
 */
#include "platform/ipsec-dialer.h"

#include "platform/error-codes.h"
#include "platform/ipsec-errors.h"
#include "platform/ipsec-miniport.h"
#include "platform/netlink-routes.h"

#include <QFile>
#include <QSaveFile>

namespace OrvoPlatform {

namespace {

constexpr int kCharonStartMs = 10000;
constexpr int kLoadLimitMs = 20000;
// Longer than the caller's 45 s wait: the caller gives up first and hangs up.
constexpr int kInitiateLimitS = 50;
constexpr const char* kEntryFile = "entry.conf";

bool contains(const QString& line, const char* text)
{
    return line.contains(QLatin1String(text));
}

} // namespace

IpsecDialer::IpsecDialer(const QString& folder) : charon(folder) {}

IpsecDialer::~IpsecDialer()
{
    // In a destructor this virtual call reaches this class's own hangUp(), not an override.
    if (current) hangUp(current);
    // Needed even after a hang-up: one made from the notifier runs on the worker and cannot join
    // it, and destroying a joinable std::thread ends the process.
    endWorker();
}

Result IpsecDialer::writeEntry(const StrongswanEntry& e)
{
    QByteArray text;
    if (const Result built = e.buildConf(&text); !built.ok()) return built;
    if (const Result prepared = charon.prepare(); !prepared.ok()) return prepared;
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the
    // former entry whole.
    QSaveFile f(charon.swanctlFolder() + QLatin1Char('/') + QLatin1String(kEntryFile));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        return Result(OrvoError::AccessDenied, QStringLiteral("cannot write %1").arg(f.fileName()));
    // The copy in memory changes only after the file is in place, so a failure keeps the old entry
    // in both.
    QMutexLocker guard(&lock);
    entry = e;
    haveEntry = true;
    return {};
}

Result IpsecDialer::dial(const QString& entryName, const QString& user, const QString& password,
                         const Notifier& notify, quint32* handle)
{
    if (user.size() > kMaxAccount || password.size() > kMaxAccount) return OrvoError::RasInvalidSize;
    {
        QMutexLocker guard(&lock);
        if (!haveEntry || entry.name.compare(entryName, Qt::CaseInsensitive) != 0)
            return OrvoError::RasEntryNotFound;
    }
    // Must come before the start below: hangUp() stops charon, and a std::thread that is still
    // joinable cannot be assigned a new thread without ending the process.
    if (current) hangUp(current);
    endWorker();
    QByteArray credentials;
    if (const Result built = StrongswanEntry::buildCredentials(entryName, QLatin1String(kEntryFile), user,
                                                               password, &credentials);
        !built.ok())
        return built;
    if (const Result prepared = charon.prepare(); !prepared.ok()) return prepared;
    // Started here, not on the dial's thread: the parent-death signal follows the forking thread.
    if (const Result started = charon.start(kCharonStartMs); !started.ok()) return started;
    QSaveFile f(charon.swanctlFolder() + QStringLiteral("/swanctl.conf"));
    // The permissions are narrowed before the first byte is written, so the password is never in a
    // file others can read.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(credentials) != credentials.size() || !f.commit()) {
        // charon is already running here but no handle exists yet, so no later hangUp() would stop
        // it.
        charon.stop();
        return OrvoError::AccessDenied;
    }
    QMutexLocker guard(&lock);
    // Set before the worker exists, so the route is there before the first IKE packet.
    addServerRoute(entry.server);
    // Handles count up from 1, which keeps 0 free for "none" and stops an old handle from matching
    // the next connection. `*handle` is filled before the worker can call the notifier.
    current = *handle = ++nextHandle;
    detail.clear();
    // endWorker() above left this true; the worker would otherwise report a failed dial as a
    // hang-up.
    stopping = false;
    state = DialOpenPort;
    worker = std::thread([this, h = current, notify] { dialThread(h, notify); });
    return {};
}

void IpsecDialer::addServerRoute(const QString& server)
{
    SocketAddress address;
    quint32 ifIndex = 0;
    RouteRow best;
    // A server given by host name, or one without a route, gets no host route, and the dial goes
    // on without it.
    if (!SocketAddress::parseV4(server, &address) || NetlinkRoutes::bestInterface(address, &ifIndex) != 0 ||
        NetlinkRoutes::bestRoute(ifIndex, address, &best) != 0)
        return;
    serverRoute = RouteRow{};
    serverRoute.interfaceIndex = ifIndex;
    serverRoute.destination = address;
    // A /32 is the longest IPv4 prefix, so it wins over any wider route the tunnel brings, a
    // default route included.
    serverRoute.prefixLength = 32;
    serverRoute.nextHop = best.nextHop;
    serverRoute.protocol = ProtocolOrvo;
    serverRoute.validLifetime = serverRoute.preferredLifetime = kInfiniteLifetime;
    // One of ours already there was left by a daemon that died: it is taken
    // over and goes at hang-up. Another's twin stays untouched beside ours.
    const int rc = NetlinkRoutes::add(serverRoute);
    serverRouteAdded = rc == OrvoError::Success || rc == OrvoError::ObjectAlreadyExists;
}

void IpsecDialer::removeServerRoute()
{
    if (serverRouteAdded) NetlinkRoutes::remove(serverRoute);
    serverRouteAdded = false;
}

int IpsecDialer::stateOfLine(const QString& line, int s)
{
    int next = s;
    if (contains(line, "initiating IKE_SA"))
        next = DialConnectDevice;
    else if (contains(line, "parsed IKE_SA_INIT response"))
        next = DialDeviceConnected;
    else if (contains(line, "establishing CHILD_SA") || contains(line, "server requested EAP"))
        next = DialAuthenticate;
    else if (contains(line, "EAP method EAP_MSCHAPV2 succeeded"))
        next = DialAuthenticated;
    // The state never goes back: a repeated "initiating IKE_SA" during DialAuthenticate leaves it
    // there. This needs the Dial constants to rise in the order of a dial.
    return qMax(s, next);
}

// The order of the groups decides, not the order of the lines: each group is sought in the whole
// output before the next. Output with both "no trusted" and "received DELETE" is therefore a
// certificate error, the cause rather than its consequence.
int IpsecDialer::errorOfLines(const QStringList& lines)
{
    auto any = [&](std::initializer_list<const char*> texts) {
        for (const QString& l : lines)
            for (const char* t : texts)
                if (contains(l, t)) return true;
        return false;
    };
    if (any({"constraint check failed", "no trusted", "no issuer certificate", "certificate is not valid",
             "not trusted"}))
        return OrvoError::IkeAuthCredentials;
    if (any({"EAP-MS-CHAPv2 failed", "EAP_MSCHAPV2 method failed", "received EAP_FAILURE",
             "received AUTHENTICATION_FAILED"}))
        return OrvoError::RasAuthentication;
    if (any({"NO_PROPOSAL_CHOSEN", "TS_UNACCEPTABLE", "no acceptable"})) return OrvoError::IkePolicyMatch;
    if (any({"giving up after"})) return OrvoError::RasNoServerResponse;
    if (any({"received DELETE"})) return OrvoError::RasPeerDisconnected;
    return OrvoError::GenFailure;
}

// The dial's error, with charon's last words kept for `lastDetail`.
Result IpsecDialer::runInitiate(const QString& conn, const Notifier& notify)
{
    QStringList lines;
    int exitCode = -1;
    // swanctl's own limit is 50 s and the process gets 55 s, so it normally ends by itself with
    // its messages complete.
    const Result ran =
        charon.swanctl({"--initiate", "--child", conn, "--timeout", QString::number(kInitiateLimitS)},
                       (kInitiateLimitS + 5) * 1000, &exitCode, nullptr, [&](const QString& line) {
                           lines << line;
                           const int next = stateOfLine(line, state);
                           // Many lines leave the state as it is; the notifier hears only of
                           // changes.
                           if (next == state) return;
                           state = next;
                           notify(next, 0);
                       });
    if (ran.ok() && exitCode == 0) return {};
    // A hang-up during the dial makes the initiate fail too, so its lines are not searched for a
    // cause.
    const int error = stopping ? int(OrvoError::RasPeerDisconnected) : errorOfLines(lines);
    QStringList said = lines.filter(QStringLiteral("failed"));
    // Keeps the last three: of 7 lines, mid(4) leaves the fifth to the seventh.
    said = said.mid(qMax<qsizetype>(0, said.size() - 3));
    QMutexLocker guard(&lock);
    detail = ran.ok() ? said.join(QStringLiteral("; ")) : ran.text();
    return Result(error, detail);
}

void IpsecDialer::dialThread(quint32 handle, Notifier notify)
{
    Q_UNUSED(handle);
    int exitCode = -1;
    QString output;
    const Result loaded =
        charon.swanctl({"--load-all", "--noprompt", "--file", charon.swanctlFolder() + "/swanctl.conf"},
                       kLoadLimitMs, &exitCode, &output);
    // charon holds the credentials now; they leave the disk at once.
    QFile::remove(charon.swanctlFolder() + QStringLiteral("/swanctl.conf"));
    // Reached after the credentials file is deleted, so a failed load leaves no password behind.
    // The lock covers only `detail` and is released before notify(), because a notifier that calls
    // connectStatus() or lastDetail() would block on this non-recursive mutex.
    if (!loaded.ok() || exitCode != 0) {
        {
            QMutexLocker guard(&lock);
            detail = loaded.ok()
                         ? output.split('\n').filter(QStringLiteral("fail")).join(QStringLiteral("; "))
                         : loaded.text();
        }
        // Set before the notifier runs, so a status query from inside it already sees the end.
        state = DialDisconnected;
        notify(DialOpenPort, OrvoError::RasEntryNotFound);
        return;
    }
    state = DialPortOpened;
    notify(DialPortOpened, 0);
    QString conn;
    {
        QMutexLocker guard(&lock);
        conn = StrongswanEntry::connectionName(entry.name);
    }
    // Registered before the initiate, so that no end of the session goes unseen.
    const bool watching = events.connect(charon.socketPath()) == 0 &&
                          events.registerEvent("ike-updown") == 0 &&
                          events.registerEvent("child-updown") == 0;
    if (const Result initiated = runInitiate(conn, notify); !initiated.ok()) {
        state = DialDisconnected;
        notify(state, initiated.code());
        return;
    }
    // Looked up after the initiate has succeeded; 0 means no device was found, and the steps that
    // use it are then skipped.
    const quint32 tun = IpsecMiniport::tunOfProcess(charon.pid());
    QString name;
    {
        QMutexLocker guard(&lock);
        miniport = tun;
        name = entry.name;
    }
    if (tun) IpsecMiniport::setDescription(tun, name);
    state = DialConnected;
    notify(DialConnected, 0);
    // Holds the worker for the rest of the session; endWorker() gets it out by shutting the event
    // socket down.
    if (watching) watchSession(conn);
}

void IpsecDialer::watchSession(const QString& conn)
{
    const QByteArray name = conn.toUtf8();
    QByteArray event;
    StrongswanVici::Message m;
    while (events.nextEvent(&event, &m)) {
        // Skips events of other connections and those that report a rise. An event without "up"
        // counts as down, and the first one, for the IKE_SA or its child, ends the watch.
        if (m.values.value("up") == "yes" || !m.sections.contains(name)) continue;
        markDown();
        return;
    }
    // The socket ended: charon is gone, and its TUN device with it.
    if (!stopping) markDown();
}

// Leaves `current` set, so the handle stays valid and connectStatus() answers DialDisconnected
// until hangUp() clears it.
void IpsecDialer::markDown()
{
    state = DialDisconnected;
    quint32 tun;
    {
        QMutexLocker guard(&lock);
        // Copied out so that the netlink call runs without the lock.
        tun = miniport;
    }
    if (tun) NetlinkLinks::setUp(tun, false);
}

Result IpsecDialer::connectStatus(quint32 handle, int* s)
{
    QMutexLocker guard(&lock);
    // Zero is refused by itself, since it would equal `current` when there is no connection.
    if (!handle || handle != current) return OrvoError::InvalidHandle;
    *s = state;
    return {};
}

void IpsecDialer::endWorker()
{
    // Set first, so that watchSession() does not take the socket's end for a lost connection. The
    // shutdown then wakes the worker, and the socket is closed only after the join because the
    // worker still reads from it.
    stopping = true;
    events.shutdown();
    // The worker gets here itself when a notifier calls hangUp(); a thread cannot join itself.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
    events.close();
}

// The lock is dropped after the handle check and taken again at the end. Held across endWorker()
// it would deadlock, as the worker needs it to finish.
Result IpsecDialer::hangUp(quint32 handle)
{
    QString conn;
    {
        QMutexLocker guard(&lock);
        if (!handle || handle != current) return OrvoError::InvalidHandle;
        conn = StrongswanEntry::connectionName(entry.name);
    }
    stopping = true;
    if (charon.isRunning()) {
        int exitCode = -1;
        // The DELETE goes to the server and its answer is waited for, so the
        // server drops its side of the SA too.
        (void)charon.swanctl({"--terminate", "--ike", conn, "--timeout", QString::number(kHangUpWaitS)},
                             (kHangUpWaitS + 3) * 1000, &exitCode, nullptr);
    }
    charon.stop();
    endWorker();
    // Cleared after the join, so a state the worker stored on its way out does not survive the
    // hang-up.
    QMutexLocker guard(&lock);
    removeServerRoute();
    current = 0;
    miniport = 0;
    state = DialDisconnected;
    return {};
}

// Gives one element at most; a connection the server has ended stays listed until hangUp().
QList<IpsecDialer::Connection> IpsecDialer::connections()
{
    QMutexLocker guard(&lock);
    if (!current) return {};
    return {Connection{current, entry.name}};
}

void IpsecDialer::sweep()
{
    charon.sweep();
}

QString IpsecDialer::lastDetail()
{
    QMutexLocker guard(&lock);
    return detail;
}

} // namespace OrvoPlatform
