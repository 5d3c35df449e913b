#include "gui/connection/status-view.h"

#include "common/control-protocol.h"
#include "gui/base/text-translation.h"

namespace StatusKey = OrvoProto::StatusKey;
namespace TunnelState = OrvoProto::TunnelState;

StatusView statusView(const QJsonObject& status)
{
    StatusView view;
    view.connected = status.value(StatusKey::Connected).toBool(false);
    view.connecting =
        !view.connected && status.value(StatusKey::State).toString() == TunnelState::Handshaking;
    view.server = status.value(StatusKey::Server).toString();
    if (view.connected) view.backendLabel = backendLabel(status.value(StatusKey::Backend).toString());
    view.trayTooltip = trayTooltip(view.connected, view.backendLabel, view.server);
    return view;
}

QJsonObject downStatus()
{
    return {{StatusKey::Connected, false}, {StatusKey::State, TunnelState::Disconnected}};
}

QString backendLabel(const QString& backend)
{
    if (backend == QLatin1String("xray")) return QStringLiteral("Xray");
    if (backend == QLatin1String("openvpn")) return QStringLiteral("OpenVPN");
    if (backend == QLatin1String("wireguard")) return QStringLiteral("WireGuard");
    if (backend == QLatin1String("ipsec")) return QStringLiteral("IPsec");
    return QStringLiteral("OWG");
}

QString trayTooltip(bool connected, const QString& label, const QString& server)
{
    const QString head = QStringLiteral("ORVO — ");
    if (!connected) return head + t("disconnected", "отключено");
    return head + t("connected (%1 • %2)", "подключено (%1 • %2)")
                      .arg(label, server.isEmpty() ? QStringLiteral("...") : server);
}

QString stateNotificationTitle(bool up)
{
    return up ? t("VPN connected", "VPN подключён") : t("VPN disconnected", "VPN отключён");
}

QString stateNotificationText(bool up)
{
    return up ? t("Traffic is protected", "Трафик под защитой") : t("Tunnel is down", "Туннель не активен");
}
