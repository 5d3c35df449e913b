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
    if (current) hangUp(current);
    endWorker();
}

int IpsecDialer::writeEntry(const StrongswanEntry& e, QString* why)
{
    QByteArray text;
    if (!e.buildConf(&text, why)) return OrvoError::InvalidParameter;
    if (!charon.prepare(why)) return OrvoError::AccessDenied;
    QSaveFile f(charon.swanctlFolder() + QLatin1Char('/') + QLatin1String(kEntryFile));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        if (why) *why = QStringLiteral("cannot write %1").arg(f.fileName());
        return OrvoError::AccessDenied;
    }
    QMutexLocker guard(&lock);
    entry = e;
    haveEntry = true;
    return OrvoError::Success;
}

int IpsecDialer::dial(const QString& entryName, const QString& user, const QString& password,
                      const Notifier& notify, quint32* handle, QString* why)
{
    if (user.size() > kMaxAccount || password.size() > kMaxAccount) return 632; // ERROR_INVALID_SIZE
    {
        QMutexLocker guard(&lock);
        if (!haveEntry || entry.name.compare(entryName, Qt::CaseInsensitive) != 0)
            return IpsecError::EntryNotFound;
    }
    if (current) hangUp(current);
    endWorker();
    QByteArray credentials;
    if (!StrongswanEntry::buildCredentials(entryName, QLatin1String(kEntryFile), user, password, &credentials,
                                           why))
        return OrvoError::InvalidParameter;
    if (!charon.prepare(why)) return OrvoError::AccessDenied;
    // Started here, not on the dial's thread: the parent-death signal follows the forking thread.
    if (const int rc = charon.start(kCharonStartMs, why)) return rc;
    QSaveFile f(charon.swanctlFolder() + QStringLiteral("/swanctl.conf"));
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(credentials) != credentials.size() || !f.commit()) {
        charon.stop();
        return OrvoError::AccessDenied;
    }
    QMutexLocker guard(&lock);
    addServerRoute(entry.server);
    current = *handle = ++nextHandle;
    detail.clear();
    stopping = false;
    state = DialOpenPort;
    worker = std::thread([this, h = current, notify] { dialThread(h, notify); });
    return OrvoError::Success;
}

void IpsecDialer::addServerRoute(const QString& server)
{
    SocketAddress address;
    quint32 ifIndex = 0;
    RouteRow best;
    if (!SocketAddress::parseV4(server, &address) || NetlinkRoutes::bestInterface(address, &ifIndex) != 0 ||
        NetlinkRoutes::bestRoute(ifIndex, address, &best) != 0)
        return;
    serverRoute = RouteRow{};
    serverRoute.interfaceIndex = ifIndex;
    serverRoute.destination = address;
    serverRoute.prefixLength = 32;
    serverRoute.nextHop = best.nextHop;
    serverRoute.protocol = ProtocolNetMgmt;
    serverRoute.validLifetime = serverRoute.preferredLifetime = kInfiniteLifetime;
    // One that is already there belongs to someone else and stays.
    serverRouteAdded = NetlinkRoutes::add(serverRoute) == 0;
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
    return qMax(s, next);
}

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
        return IpsecError::IkeAuthCredentials;
    if (any({"EAP-MS-CHAPv2 failed", "EAP_MSCHAPV2 method failed", "received EAP_FAILURE",
             "received AUTHENTICATION_FAILED"}))
        return IpsecError::Authentication;
    if (any({"NO_PROPOSAL_CHOSEN", "TS_UNACCEPTABLE", "no acceptable"})) return IpsecError::IkePolicyMatch;
    if (any({"giving up after"})) return IpsecError::NoServerResponse;
    if (any({"received DELETE"})) return IpsecError::PeerDisconnected;
    return OrvoError::GenFailure;
}

bool IpsecDialer::runInitiate(const QString& conn, const Notifier& notify, int* error)
{
    QStringList lines;
    int exitCode = -1;
    QString why;
    const bool ran =
        charon.swanctl({"--initiate", "--child", conn, "--timeout", QString::number(kInitiateLimitS)},
                       (kInitiateLimitS + 5) * 1000, &exitCode, nullptr, &why, [&](const QString& line) {
                           lines << line;
                           const int next = stateOfLine(line, state);
                           if (next == state) return;
                           state = next;
                           notify(next, 0);
                       });
    if (ran && exitCode == 0) return true;
    *error = stopping ? int(IpsecError::PeerDisconnected) : errorOfLines(lines);
    QStringList said = lines.filter(QStringLiteral("failed"));
    said = said.mid(qMax<qsizetype>(0, said.size() - 3));
    QMutexLocker guard(&lock);
    detail = ran ? said.join(QStringLiteral("; ")) : why;
    return false;
}

void IpsecDialer::dialThread(quint32 handle, Notifier notify)
{
    Q_UNUSED(handle);
    int exitCode = -1;
    QString output, why;
    const bool loaded =
        charon.swanctl({"--load-all", "--noprompt", "--file", charon.swanctlFolder() + "/swanctl.conf"},
                       kLoadLimitMs, &exitCode, &output, &why);
    // charon holds the credentials now; they leave the disk at once.
    QFile::remove(charon.swanctlFolder() + QStringLiteral("/swanctl.conf"));
    if (!loaded || exitCode != 0) {
        {
            QMutexLocker guard(&lock);
            detail =
                loaded ? output.split('\n').filter(QStringLiteral("fail")).join(QStringLiteral("; ")) : why;
        }
        state = DialDisconnected;
        notify(DialOpenPort, IpsecError::EntryNotFound);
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
    int error = 0;
    if (!runInitiate(conn, notify, &error)) {
        state = DialDisconnected;
        notify(state, error);
        return;
    }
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
    if (watching) watchSession(conn);
}

void IpsecDialer::watchSession(const QString& conn)
{
    const QByteArray name = conn.toUtf8();
    QByteArray event;
    StrongswanVici::Message m;
    while (events.nextEvent(&event, &m)) {
        if (m.values.value("up") == "yes" || !m.sections.contains(name)) continue;
        markDown();
        return;
    }
    // The socket ended: charon is gone, and its TUN device with it.
    if (!stopping) markDown();
}

void IpsecDialer::markDown()
{
    state = DialDisconnected;
    quint32 tun;
    {
        QMutexLocker guard(&lock);
        tun = miniport;
    }
    if (tun) NetlinkLinks::setUp(tun, false);
}

int IpsecDialer::connectStatus(quint32 handle, int* s)
{
    QMutexLocker guard(&lock);
    if (!handle || handle != current) return IpsecError::InvalidHandle;
    *s = state;
    return OrvoError::Success;
}

void IpsecDialer::endWorker()
{
    stopping = true;
    events.shutdown();
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
    events.close();
}

int IpsecDialer::hangUp(quint32 handle)
{
    QString conn;
    {
        QMutexLocker guard(&lock);
        if (!handle || handle != current) return IpsecError::InvalidHandle;
        conn = StrongswanEntry::connectionName(entry.name);
    }
    stopping = true;
    if (charon.isRunning()) {
        int exitCode = -1;
        // The DELETE goes to the server and its answer is waited for, so the
        // server drops its side of the SA too.
        charon.swanctl({"--terminate", "--ike", conn, "--timeout", QString::number(kHangUpWaitS)},
                       (kHangUpWaitS + 3) * 1000, &exitCode, nullptr, nullptr);
    }
    charon.stop();
    endWorker();
    QMutexLocker guard(&lock);
    removeServerRoute();
    current = 0;
    miniport = 0;
    state = DialDisconnected;
    return OrvoError::Success;
}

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
