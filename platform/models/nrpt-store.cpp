/*
 * Keeps name-resolution rules in a JSON file and hands the whole table to SystemDns after a
 * change. add(), list() and remove() first pass through enter(), which counts the call, applies
 * test faults and refuses calls made without a connection. They then take tableMutex and a
 * StoreLock, in that order, and work on a freshly loaded copy, so changes by other processes are
 * seen. The fault state has a mutex of its own, which is never held together with the table's.
 */
#include "platform/models/nrpt-store.h"

#include "platform/error-codes.h"
#include "platform/paths.h"
#include "platform/system-dns.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>
#include <QUuid>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// Serialises the file's read-modify-write between the workers of this process.
QMutex tableMutex;

// The same between processes: the service's sweep and a tunnel process's
// policy edit the one table, and WMI never loses one of two changes. See flock(2).
class StoreLock
{
public:
    StoreLock()
    {
        if (!ensureDir(programDataDir()).ok()) return;
        // The lock has a file of its own because saving replaces the table's file by a rename; a
        // lock on the table itself would stay with the replaced file.
        const QByteArray path = QFile::encodeName(NrptStore::storePath() + QStringLiteral(".lock"));
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // flock() blocks until the holder lets go; a signal can interrupt the wait, which is then
        // resumed.
        while (fd >= 0 && ::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~StoreLock()
    {
        // Closing the descriptor releases the lock. The lock file stays for the next user.
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor a second time.
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd = -1;
};
QMutex faultMutex;
NrptStore::Faults faults;
QMap<QString, int> callCounts;
int stalledCalls = 0;

QJsonArray toJson(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

QStringList fromJson(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

// The caller holds tableMutex and a StoreLock, as for the two functions below. A table that does
// not exist yet reads as an empty one, and absent fields become empty strings or lists.
QList<NrptRuleRecord> loadLocked()
{
    QFile file(NrptStore::storePath());
    QList<NrptRuleRecord> rules;
    if (!file.open(QIODevice::ReadOnly)) return rules;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject o = v.toObject();
        rules << NrptRuleRecord{o.value("name").toString(), fromJson(o.value("namespace")),
                                fromJson(o.value("nameServers")), o.value("comment").toString(),
                                o.value("displayName").toString()};
    }
    return rules;
}

bool saveLocked(const QList<NrptRuleRecord>& rules)
{
    QJsonArray array;
    for (const NrptRuleRecord& r : rules) {
        array.append(QJsonObject{{"name", r.name},
                                 {"namespace", toJson(r.namespaces)},
                                 {"nameServers", toJson(r.nameServers)},
                                 {"comment", r.comment},
                                 {"displayName", r.displayName}});
    }
    if (!ensureDir(programDataDir()).ok()) return false;
    QSaveFile file(NrptStore::storePath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(array).toJson());
    // QSaveFile writes to a temporary file and renames it here, so a crash leaves the old table or
    // the new one, not a mixture. An earlier write error makes commit() return false.
    return file.commit();
}

// The table takes effect as Windows' DNS client would give it effect.
Result enforceLocked(const QList<NrptRuleRecord>& rules)
{
    QList<DnsRoute> routes;
    // Each namespace becomes a route of its own: a rule with two namespaces and three servers
    // gives two routes, each with all three servers.
    for (const NrptRuleRecord& r : rules)
        for (const QString& name : r.namespaces)
            routes << DnsRoute{name, r.nameServers};
    return SystemDns::apply(routes);
}

} // namespace

Result NrptStore::enforce()
{
    // Bypasses enter(), so it needs no connection and is neither counted nor subject to the
    // faults.
    QMutexLocker lock(&tableMutex);
    StoreLock fileLock;
    return enforceLocked(loadLocked());
}

QString NrptStore::storePath()
{
    return programDataDir() + QStringLiteral("/nrpt-rules.json");
}

void NrptStore::setFaults(const Faults& f)
{
    QMutexLocker lock(&faultMutex);
    faults = f;
    callCounts.clear();
    stalledCalls = 0;
}

int NrptStore::callCount(const QString& method)
{
    QMutexLocker lock(&faultMutex);
    return callCounts.value(method);
}

QString NrptStore::systemMessage(quint32 code)
{
    // The trailing spaces and line breaks belong to the texts, so a caller that compares or joins
    // them has to allow for them.
    switch (code) {
    case OrvoError::WbemFailed:
        return QStringLiteral("Generic failure ");
    case OrvoError::WbemNotFound:
        return QStringLiteral("Not found ");
    case OrvoError::WbemAccessDenied:
        return QStringLiteral("Access denied ");
    case OrvoError::WbemInvalidNamespace:
        return QStringLiteral("Invalid namespace ");
    case OrvoError::AccessDeniedHr:
        return QStringLiteral("Access is denied.\r\n");
    case OrvoError::RpcUnavailableHr:
        return QStringLiteral("The RPC server is unavailable.\r\n");
    default:
        return {};
    }
}

// Applies the stall and the injected failure of one call.
quint32 NrptStore::enter(const QString& method)
{
    int stall = 0;
    quint32 rc = 0;
    {
        QMutexLocker lock(&faultMutex);
        if (faults.stallCalls == 0 || stalledCalls < faults.stallCalls) {
            stall = faults.stallMs;
            ++stalledCalls;
        }
        // `n` is the number of earlier calls of this method. With failAfter 2 and failTimes 1,
        // calls 0 and 1 pass, call 2 fails and call 3 passes again; with failTimes 0 call 2 and
        // all later ones fail.
        const int n = callCounts[method]++;
        const bool inWindow =
            n >= faults.failAfter && (faults.failTimes <= 0 || n < faults.failAfter + faults.failTimes);
        if (faults.failMethod == method && inWindow) rc = faults.failCode;
    }
    // Sleeps after the mutex is released, so a stalled call does not hold up other threads.
    if (stall > 0) QThread::msleep(ulong(stall));
    // An injected failure takes precedence over the missing connection. "connect" is exempt
    // because it is the call that sets the flag.
    if (rc == 0 && method != QLatin1String("connect") && !connected) rc = OrvoError::InvalidHandleHr;
    return rc;
}

Result NrptStore::connect()
{
    const quint32 rc = enter(QStringLiteral("connect"));
    // A failed attempt also drops a connection made earlier.
    connected = rc == 0;
    return rc;
}

Result NrptStore::add(const NrptRuleRecord& rule, int* returnValue, QString* name)
{
    if (const quint32 rc = enter(QStringLiteral("Add"))) return rc;
    {
        QMutexLocker lock(&faultMutex);
        *returnValue = faults.addReturnValue;
    }
    // The call itself succeeded, so the result is 0 although nothing was stored; callers have to
    // check `returnValue` too, and `name` is left untouched.
    if (*returnValue != 0) return 0;
    QMutexLocker lock(&tableMutex);
    StoreLock fileLock;
    QList<NrptRuleRecord> rules = loadLocked();
    NrptRuleRecord added = rule;
    // Replaces whatever name the caller's record carried; remove() compares exactly, so the
    // upper-case form with braces is the one to keep.
    added.name = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    rules << added;
    if (!saveLocked(rules)) return OrvoError::WbemFailed;
    *name = added.name;
    // The rule is in the table either way, so its removal undoes what took effect.
    return enforceLocked(rules).ok() ? 0u : quint32(OrvoError::WbemFailed);
}

Result NrptStore::list(QList<NrptRuleRecord>* rules)
{
    if (const quint32 rc = enter(QStringLiteral("Get"))) return rc;
    QMutexLocker lock(&tableMutex);
    StoreLock fileLock;
    *rules = loadLocked();
    return 0;
}

Result NrptStore::remove(const QString& name, int* returnValue)
{
    *returnValue = 0;
    if (const quint32 rc = enter(QStringLiteral("Remove"))) return rc;
    QMutexLocker lock(&tableMutex);
    StoreLock fileLock;
    QList<NrptRuleRecord> rules = loadLocked();
    const qsizetype before = rules.size();
    rules.removeIf([&name](const NrptRuleRecord& r) { return r.name == name; });
    // An unchanged size means no rule matched, and the file is not rewritten.
    if (rules.size() == before) return OrvoError::WbemNotFound;
    if (!saveLocked(rules)) return OrvoError::WbemFailed;
    // An undo that fails now is tried again by the next change and by the sweep.
    enforceLocked(rules);
    return 0;
}

} // namespace OrvoPlatform
