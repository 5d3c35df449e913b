// OpenVpnBackend: the adapter "ORVO-OVPN", a persistent TUN device that
// openvpn attaches to by name (dev ORVO-OVPN). Made or re-enabled before each
// start; removed once openvpn is gone, so no adapter outlives the tunnel.
#include "service/backends/openvpn-backend.h"

#include "platform/error-codes.h"
#include "platform/netlink-addresses.h"
#include "platform/tuntap-adapter.h"

#include <QThread>

using OrvoPlatform::TuntapAdapter;

namespace {

constexpr int kAppearChecks = 25; // after an enable or create, 200 ms apart
constexpr int kWaitChecks = 50;   // 10 s
constexpr int kCheckMs = 200;

const QString& adapterName()
{
    static const QString name = QLatin1String(OpenVpnBackend::kAdapterName);
    return name;
}

bool becomesListed(int checks)
{
    for (int i = 0; i < checks; ++i) {
        if (OpenVpnBackend::ovpnAdapterExists()) return true;
        QThread::msleep(kCheckMs);
    }
    return false;
}

bool isLinkLocal(const OrvoPlatform::SocketAddress& a)
{
    return a.bytes[0] == 0xfe && (a.bytes[1] & 0xc0) == 0x80;
}

} // namespace

bool OpenVpnBackend::ovpnAdapterExists(OrvoPlatform::NetLuid* luid)
{
    return TuntapAdapter::isListed(adapterName(), luid);
}

// Whether the adapter tool knows the adapter, also while it is disabled; a
// failed listing counts as yes, so that the adapter is re-enabled, not doubled.
bool OpenVpnBackend::listAdapters()
{
    QStringList names;
    if (TuntapAdapter::list(&names) != 0) return true;
    return names.contains(adapterName());
}

bool OpenVpnBackend::ensureAdapter(QString* error)
{
    if (ovpnAdapterExists()) {
        flushAdapterAddresses();
        return true;
    }
    if (listAdapters()) {
        appendLog(QStringLiteral("ORVO-OVPN adapter disabled — re-enabling"));
        TuntapAdapter::setEnabled(adapterName(), true);
        if (!becomesListed(kAppearChecks)) {
            *error = QStringLiteral("the existing ORVO-OVPN adapter could not be re-enabled");
            return false;
        }
        appendLog(QStringLiteral("ORVO-OVPN adapter re-enabled"));
        flushAdapterAddresses();
        return true;
    }
    appendLog(QStringLiteral("ORVO-OVPN adapter missing — creating via tuntap"));
    int rc = TuntapAdapter::create(adapterName());
    if (rc == 0) rc = TuntapAdapter::setEnabled(adapterName(), true);
    if (rc != 0) {
        *error = QStringLiteral("tuntap create failed (error %1)").arg(rc);
        return false;
    }
    if (!becomesListed(kAppearChecks)) {
        *error = QStringLiteral("ORVO-OVPN adapter did not appear after tuntap");
        return false;
    }
    appendLog(QStringLiteral("ORVO-OVPN adapter created"));
    return true;
}

// An adapter left from an earlier session may still hold its old address;
// openvpn adds the pushed one beside it, and traffic could leave from either.
void OpenVpnBackend::flushAdapterAddresses()
{
    OrvoPlatform::NetLuid luid = 0;
    if (!ovpnAdapterExists(&luid)) return;
    int flushed = 0;
    for (const quint16 family : {OrvoPlatform::FamilyV4, OrvoPlatform::FamilyV6}) {
        QList<OrvoPlatform::UnicastAddressRow> rows;
        if (OrvoPlatform::NetlinkAddresses::list(family, &rows) != 0) continue;
        for (const auto& row : rows) {
            if (row.interfaceLuid != luid || (!row.address.isV4() && isLinkLocal(row.address))) continue;
            if (OrvoPlatform::NetlinkAddresses::remove(row) == 0) ++flushed;
        }
    }
    if (flushed > 0) appendLog(QStringLiteral("ORVO-OVPN: old addresses flushed (%1)").arg(flushed));
}

bool OpenVpnBackend::waitForAdapter(OrvoPlatform::NetLuid* luid, QString* error)
{
    for (int i = 0; i < kWaitChecks; ++i) {
        if (ovpnAdapterExists(luid)) return true;
        QThread::msleep(kCheckMs);
    }
    *luid = 0;
    *error = QStringLiteral("ORVO-OVPN adapter did not appear in 10s");
    return false;
}

bool OpenVpnBackend::waitForAdapterIpv6(OrvoPlatform::NetLuid luid)
{
    for (int i = 0; i < kWaitChecks; ++i) {
        QList<OrvoPlatform::UnicastAddressRow> rows;
        if (OrvoPlatform::NetlinkAddresses::list(OrvoPlatform::FamilyV6, &rows) == 0)
            for (const auto& row : rows)
                if (row.interfaceLuid == luid && !isLinkLocal(row.address)) return true;
        QThread::msleep(kCheckMs);
    }
    return false;
}

// A disabled Windows adapter leaves the IP stack with its addresses and
// routes; a down TUN device would keep them, so the device goes. Called once
// openvpn has ended, when nothing holds the device any more.
void OpenVpnBackend::disableOrphanAdapter()
{
    TuntapAdapter::setEnabled(adapterName(), false);
    const int rc = TuntapAdapter::remove(adapterName());
    if (rc != 0 && rc != OrvoError::NotFound) {
        appendLog(QStringLiteral("warning: cannot disable orphan adapter (error %1)").arg(rc));
        return;
    }
    appendLog(QStringLiteral("orphan ORVO-OVPN adapter disabled"));
}
