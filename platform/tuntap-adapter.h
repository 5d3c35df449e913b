// Named TUN adapters that outlive the program that made them, as the adapter
// tool of a VPN client keeps them (tapctl list / create): persistent TUN
// devices (TUNSETPERSIST, Documentation/networking/tuntap.rst) in the calling
// thread's network namespace, with `ip tuntap` semantics. Another program
// (openvpn) attaches to the device by name while the device stays.
//
// A Windows adapter that is disabled drops out of the IP stack's adapter list
// while the adapter tool still shows it; here that is a device that exists
// but is administratively down. Every operation returns a Win32-style code.
#pragma once

#include "platform/netlink-links.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace OrvoPlatform {

class TuntapAdapter
{
public:
    // Every TUN or TAP device, attached or not (ip tuntap list), from rtnetlink.
    static Result list(QStringList* names);
    // A new persistent TUN device without packet information, down (ip tuntap
    // add mode tun); 5010 when a link of that name exists.
    static Result create(const QString& name);
    // ip link set up / down; 1168 when there is no such link.
    static Result setEnabled(const QString& name, bool enabled);
    // Deletes the persistent device (ip tuntap del); 1168 when missing, 170
    // while a program still holds it.
    static Result remove(const QString& name);
    // Listed as the IP stack lists adapters: the link exists and is up. `luid`
    // (may be null) gets its LUID.
    static bool isListed(const QString& name, NetLuid* luid = nullptr);
};

} // namespace OrvoPlatform
