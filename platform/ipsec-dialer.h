// The dialler of the IKEv2 connection (the RAS dialler, its phone book and
// its connection list), built on the private charon instance:
//   - the phone-book entry is the swanctl connection file of the entry;
//   - a dial starts charon, hands it the entry with the credentials through a
//     root-only file that is deleted once charon has read it, and initiates
//     on a worker thread that reports each state to the caller's notifier;
//   - a connection up is watched through charon's events: when the server or
//     the network ends it, its TUN device (the miniport) is set down, as the
//     Windows miniport goes away;
//   - a hang-up terminates the IKE_SA (a DELETE the server answers), stops
//     charon and reaps it.
// One connection at a time. Tests derive from it to stand in for the server.
#pragma once

#include "platform/ipsec-errors.h"
#include "platform/netlink-routes.h"
#include "platform/strongswan-charon.h"
#include "platform/strongswan-entry.h"
#include "platform/strongswan-vici.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace OrvoPlatform {

class IpsecDialer
{
public:
    // RasDialFunc1: the new state and, when the dial failed, its error (0 otherwise).
    using Notifier = std::function<void(int state, int error)>;
    struct Connection
    {
        quint32 handle = 0;
        QString entryName;
    };

    // `folder`: the private instance's folder; empty: <programData>/ipsec.
    explicit IpsecDialer(const QString& folder = {});
    virtual ~IpsecDialer();
    IpsecDialer(const IpsecDialer&) = delete;
    IpsecDialer& operator=(const IpsecDialer&) = delete;

    // Writes (replaces) the phone-book entry; 87 for a value that cannot be
    // written, or the file's Win32 code, the text saying why.
    virtual Result writeEntry(const StrongswanEntry& entry);
    // RasDial: the connection's handle when the dial started (its outcome
    // comes to `notify` on the dial's thread), else the error: 623 no such
    // entry, 632 an account that does not fit, 2 charon missing.
    virtual Result dial(const QString& entryName, const QString& user, const QString& password,
                        const Notifier& notify, quint32* handle);
    // RasGetConnectStatus: the state; 6 for a handle that is gone.
    virtual Result connectStatus(quint32 handle, int* state);
    // RasHangUp: 6 for a handle that is gone. Waits for the DELETE's answer
    // at most `kHangUpWaitS` seconds.
    virtual Result hangUp(quint32 handle);
    // RasEnumConnections.
    virtual QList<Connection> connections();
    // At start: removes what a crashed run left (credentials file, socket,
    // pid file). No charon outlives its parent, so nothing is killed.
    virtual void sweep();

    // The dial's last failure in charon's words, for the log (no secret in it).
    QString lastDetail();
    // Maps charon's log lines onto the dial's states and errors.
    static int stateOfLine(const QString& line, int current);
    static int errorOfLines(const QStringList& lines);

    static constexpr int kMaxAccount = 256; // UNLEN / PWLEN
    static constexpr int kHangUpWaitS = 5;

protected:
    StrongswanCharon charon;

private:
    void dialThread(quint32 handle, Notifier notify);
    Result runInitiate(const QString& conn, const Notifier& notify);
    void watchSession(const QString& conn);
    void markDown();
    void endWorker();
    void addServerRoute(const QString& server);
    void removeServerRoute();

    QMutex lock; // guards entry, detail, current, miniport
    StrongswanEntry entry;
    bool haveEntry = false;
    QString detail;
    quint32 current = 0; // handle of the connection, 0 when none
    quint32 nextHandle = 0;
    quint32 miniport = 0;
    std::atomic<int> state{DialDisconnected};
    std::atomic<bool> stopping{false};
    StrongswanVici events;
    std::thread worker;
    // The host route to the server through the path it had before the dial,
    // as the Windows dialler adds one: the tunnel's routes never carry IKE.
    RouteRow serverRoute;
    bool serverRouteAdded = false;
};

} // namespace OrvoPlatform
