/*
 * Derives a stable identity for the network in use from a snapshot of routes, adapters and
 * wireless interfaces. currentNetwork takes the snapshot and chooseNetwork decides on it, so the
 * choice itself depends on nothing but its argument. An empty identity means that no usable
 * adapter was found or the snapshot could not be read.
 */
#include "gui/monitoring/network-identity.h"

#include "gui/base/text-translation.h"

#include <algorithm>

namespace {

using OrvoPlatform::AdapterRow;
using OrvoPlatform::NetworkSnapshot;

const AdapterRow* adapterOf(const NetworkSnapshot& s, quint32 index)
{
    const auto it = std::find_if(s.adapters.begin(), s.adapters.end(),
                                 [&](const AdapterRow& a) { return a.index == index; });
    return it == s.adapters.end() ? nullptr : &*it;
}

// The result points into the snapshot's adapter list, so it is valid only while the snapshot lives
// unchanged; null means no route qualified.
const AdapterRow* chosenAdapter(const NetworkSnapshot& s)
{
    const AdapterRow* chosen = nullptr;
    quint32 best = 0xFFFFFFFFu;
    for (const OrvoPlatform::DefaultRoute& route : s.defaultRoutes) {
        // Strictly lower: of equal metrics the earlier route (lower index) stays.
        if (route.metric >= best) continue;
        const AdapterRow* a = adapterOf(s, route.interfaceIndex);
        if (!a || a->operStatus != OrvoPlatform::OperUp) continue;
        if (isTunnelAdapterName(a->friendlyName + QLatin1Char(' ') + a->description)) continue;
        // The metric is taken over only once the adapter has passed the checks, so a rejected
        // route can't shut out a later one. With a tunnel at metric 5, Ethernet at 25 and Wi-Fi at
        // 35, the tunnel is skipped and Ethernet wins.
        best = route.metric;
        chosen = a;
    }
    return chosen;
}

// The SSID of the first connected wireless interface, whichever adapter was chosen.
QString connectedSsid(const NetworkSnapshot& s)
{
    for (const OrvoPlatform::WirelessInterface& w : s.wireless) {
        if (w.connected && !w.ssid.isEmpty()) return QString::fromUtf8(w.ssid);
    }
    return {};
}

} // namespace

bool isTunnelAdapterName(const QString& nameText)
{
    static const char* const words[] = {"ORVO", "wintun", "tunnel", "tap"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) {
        return nameText.contains(QLatin1String(w), Qt::CaseInsensitive);
    });
}

NetworkIdentity chooseNetwork(const NetworkSnapshot& snapshot)
{
    const AdapterRow* a = chosenAdapter(snapshot);
    if (!a) return {};
    NetworkIdentity identity;
    identity.wifi = a->type == OrvoPlatform::IfTypeWireless;
    if (identity.wifi) {
        const QString ssid = connectedSsid(snapshot);
        identity.label = ssid.isEmpty() ? a->friendlyName : ssid;
        // The prefix keeps a wireless and a wired network with the same label apart. An SSID of
        // "Home" gives "wifi:Home"; without an SSID the adapter's friendly name takes its place.
        identity.id = QStringLiteral("wifi:") + identity.label;
    } else {
        identity.label = a->gateway.isEmpty() ? a->friendlyName : a->gateway;
        identity.id = QStringLiteral("eth:") + identity.label;
    }
    return identity;
}

NetworkIdentity currentNetwork()
{
    NetworkSnapshot snapshot;
    if (NetworkSnapshot::read(&snapshot) != 0) return {};
    return chooseNetwork(snapshot);
}

// An empty identity has wifi false, so it comes out as the mobile network text.
QString networkDisplayLabel(const NetworkIdentity& identity)
{
    if (identity.label.isEmpty())
        return identity.wifi ? t("Wi-Fi", "Wi-Fi") : t("Mobile network", "Мобильная сеть");
    return (identity.wifi ? t("Wi-Fi · %1", "Wi-Fi · %1") : t("Ethernet · %1", "Ethernet · %1"))
        .arg(identity.label);
}
