// IpsecBackend: the connection's CA certificate, its VPN entry, the dial, the
// wait for the miniport and the hang-up, on the platform's IKEv2 dialler.
#include "service/backends/ipsec-backend.h"

#include "platform/error-codes.h"
#include "platform/ipsec-errors.h"
#include "platform/ipsec-miniport.h"

#include <QElapsedTimer>
#include <QThread>

using namespace OrvoPlatform;

bool IpsecBackend::installCa(const OrvoProto::InterfaceConfig& config, QString* error)
{
    // A blank certificate counts as success and leaves the store untouched. createVpnEntry makes
    // the same trimmed check, so both steps agree on whether the entry gets CA files.
    if (config.ipsecCaCert.trimmed().isEmpty()) return true;
    QStringList files;
    if (const Result trusted = caStore.install(config.ipsecCaCert, &files); !trusted.ok()) {
        *error = QStringLiteral("could not trust the IKEv2 CA: %1").arg(trusted.text().left(300));
        return false;
    }
    appendLog(
        QStringLiteral("IKEv2 CA trusted for this connection only (%1 certificate(s))").arg(files.size()));
    return true;
}

void IpsecBackend::removeCa()
{
    for (const QString& fp : caStore.removeAdded())
        appendLog(QStringLiteral("IKEv2 CA removed %1").arg(fp));
}

bool IpsecBackend::createVpnEntry(const OrvoProto::InterfaceConfig& config, QString* error)
{
    StrongswanEntry entry;
    entry.name = entryName;
    entry.server = serverEndpoint.toString();
    if (!config.ipsecCaCert.trimmed().isEmpty()) {
        QList<QByteArray> certificates;
        IpsecCaStore::decodeCertificates(config.ipsecCaCert, &certificates);
        // The paths are worked out again from the profile instead of being passed on by installCa,
        // so this naming (fingerprint of the decoded certificate plus .pem, inside caFolder()) has
        // to match the files the store writes.
        for (const QByteArray& der : certificates)
            entry.caFiles << caStore.caFolder() + QLatin1Char('/') + IpsecCaStore::fingerprint(der) +
                                 QStringLiteral(".pem");
    }
    const Result written = dialer->writeEntry(entry);
    if (written.ok()) return true;
    *error = QStringLiteral("the VPN entry could not be written: %1").arg(written.text().left(300));
    return false;
}

bool IpsecBackend::dial(const OrvoProto::InterfaceConfig& config, QString* error)
{
    // A length of exactly kMaxAccount still passes. Nothing has been dialled yet, so this return
    // needs no hang-up.
    if (config.ipsecUser.size() > IpsecDialer::kMaxAccount ||
        config.ipsecPass.size() > IpsecDialer::kMaxAccount) {
        *error = QStringLiteral("the ipsec account does not fit the dial structure");
        return false;
    }
    // Reset before the dial starts: the notifier runs on the dialler's thread, and a reset after
    // the start could wipe out a result that had already arrived.
    dialDone = false;
    dialError = 0;
    dialState = 0;
    auto notify = [this](int state, int err) {
        dialState = state;
        // Progress states without an error only update dialState. dialDone is written last, so a
        // poller that sees it true also sees the matching dialError.
        if (err != 0 || state == DialConnected) {
            dialError = err;
            dialDone = true;
        }
    };
    QElapsedTimer t;
    t.start();
    quint32 handle = 0;
    const Result started = dialer->dial(entryName, config.ipsecUser, config.ipsecPass, notify, &handle);
    if (!started.ok()) {
        if (!started.text().isEmpty()) appendLog(QStringLiteral("IKEv2 dial: %1").arg(started.text()));
        *error = QStringLiteral("RasDial did not start (%1): %2")
                     .arg(started.code())
                     .arg(systemErrorText(started.code()));
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(rasMutex);
        connection = handle;
    }
    // With the defaults the last check that still waits is at 44999 ms, so the loop ends about one
    // 50 ms poll after the 45 s limit at the latest.
    while (!dialDone.load() && t.elapsed() <= timings.dialLimitMs - 1)
        QThread::msleep(timings.dialPollMs);
    // The state is checked as well as the error, because a later notification can move dialState
    // away from DialConnected while dialDone stays true.
    if (dialDone.load() && dialError.load() == 0 && dialState.load() == DialConnected) {
        appendLog(QStringLiteral("IKEv2 dial: connected in %1 ms").arg(t.elapsed()));
        return true;
    }
    // Without a final notification there is no dial error to report, so Timeout takes its place.
    const int code = dialDone.load() ? dialError.load() : int(OrvoError::Timeout);
    const QString text = systemErrorText(code);
    appendLog(QStringLiteral("IKEv2 dial: state %1, error %2 after %3 ms%4")
                  .arg(dialState.load())
                  .arg(code)
                  .arg(t.elapsed())
                  .arg(text.isEmpty() ? QString() : QStringLiteral(" - ") + text));
    if (const QString said = dialer->lastDetail(); !said.isEmpty())
        appendLog(QStringLiteral("IKEv2 dial: charon: %1").arg(said.left(300)));
    // Closes the connection stored above, so a caller that gets false has no dial left to end.
    hangUp();
    *error = QStringLiteral("the IKEv2 dial failed (%1): %2")
                 .arg(code)
                 .arg(text.isEmpty() ? QStringLiteral("state %1").arg(dialState.load()) : text);
    return false;
}

quint64 IpsecBackend::chooseMiniport(const QList<AdapterEntry>& adapters, const QString& name)
{
    quint64 described = 0, ppp = 0;
    int pppCount = 0;
    for (const AdapterEntry& a : adapters) {
        if (a.operStatus != OperUp) continue;
        const QString& label = a.description.isEmpty() ? a.friendlyName : a.description;
        if (label.compare(name, Qt::CaseInsensitive) == 0 ||
            a.friendlyName.compare(name, Qt::CaseInsensitive) == 0)
            return a.luid;
        // No early return here, unlike the name match: a later adapter may still carry the entry's
        // name, and among several IKEv2 descriptions the last one wins.
        if (a.description.contains(QLatin1String("IKEv2"))) described = a.luid;
        if (a.type == kIfTypePpp) {
            ppp = a.luid;
            ++pppCount;
        }
    }
    if (described) return described;
    // Two PPP adapters that are up give 0 rather than a guess, and waitForMiniport then tries
    // again.
    return pppCount == 1 ? ppp : 0;
}

quint64 IpsecBackend::waitForMiniport(QString* error)
{
    for (int round = 0; round < timings.miniportRounds; ++round) {
        QList<AdapterEntry> adapters;
        // A failed listing only costs this round. With 50 rounds of 200 ms the wait is about 10 s,
        // plus the time the listings take.
        if (IpsecMiniport::list(&adapters) != 0) adapters.clear();
        if (const quint64 luid = chooseMiniport(adapters, entryName)) return luid;
        QThread::msleep(timings.miniportDelayMs);
    }
    *error = QStringLiteral("the IKEv2 WAN miniport did not come up in 10s");
    return 0;
}

void IpsecBackend::hangUp()
{
    // Held through the whole wait, up to about 5 s with the defaults. A second caller blocks until
    // then and finds connection already 0.
    std::lock_guard<std::mutex> guard(rasMutex);
    if (connection) {
        dialer->hangUp(connection);
        for (int i = 0; i < timings.hangUpPolls; ++i) {
            int state = 0;
            // A status query that fails also ends the wait, as there is then nothing left to
            // follow.
            if (!dialer->connectStatus(connection, &state).ok() || state == DialDisconnected) break;
            QThread::msleep(timings.hangUpPollMs);
        }
        connection = 0;
    }
    // Runs even when connection is 0, to end connections under this entry name whose handle this
    // object does not hold.
    for (const IpsecDialer::Connection& c : dialer->connections())
        if (c.entryName.compare(entryName, Qt::CaseInsensitive) == 0) dialer->hangUp(c.handle);
}
