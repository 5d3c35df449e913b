// The wireless interfaces of the namespace and the network each is connected
// to, the stand-in for the WLAN client's interface list and current-connection
// query: nl80211 over generic netlink (libmnl). Machines without a wireless
// stack have no nl80211 family and so no wireless interfaces; tests on them
// install a model that answers in its place.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace OrvoPlatform {

struct WirelessInterface
{
    quint32 index = 0; // interface index; a model entry may leave it 0 and name the link
    QString name;
    bool connected = false; // associated with a network
    QByteArray ssid;        // raw bytes, empty while not connected
};

class WirelessInterfaces
{
public:
    // Every wireless interface, in the order nl80211 lists them (the model's
    // order while one is installed). 0 with an empty list when the system has
    // no wireless stack; the code of the failing netlink call otherwise.
    static Result list(QList<WirelessInterface>* out);

    // From now on `list` answers `model` (entries named by link get their
    // index looked up), until `removeModel`. For tests on machines without Wi-Fi.
    static void installModel(const QList<WirelessInterface>& model);
    static void removeModel();
};

} // namespace OrvoPlatform
