// Which network the computer is on: the physical adapter behind the best IPv4
// default route, as the SSID for Wi-Fi and the gateway for anything else. The
// id keys the network history, so it holds raw text, never a translated word.
#pragma once

#include "platform/network-snapshot.h"

#include <QString>

struct NetworkIdentity
{
    QString id;    // "wifi:<label>" or "eth:<label>"; empty when no network was found
    QString label; // SSID, gateway or adapter name
    bool wifi = false;
};

// The choice on a snapshot: the lowest-metric default route (ties to the lower
// interface index) whose adapter is up and is none of our own or another VPN's.
NetworkIdentity chooseNetwork(const OrvoPlatform::NetworkSnapshot& snapshot);

// chooseNetwork of the system's snapshot; empty when it cannot be read.
NetworkIdentity currentNetwork();

// "Wi-Fi · %1" / "Ethernet · %1", or "Wi-Fi" / "Mobile network" without a label.
QString networkDisplayLabel(const NetworkIdentity& identity);

// Whether an adapter's name text ("<friendly name> <description>") marks it as a tunnel adapter.
bool isTunnelAdapterName(const QString& nameText);
