/*
 * Folds the tunnel flag, the disconnect mark and the service's last status into one connection
 * state, then describes that state in a flat map. The traffic helper blanks its figures unless the
 * connection is active, so totals left from an earlier connection do not show while idle. Apart
 * from the preferences, each value comes from the inputs or is computed from them, and nothing is
 * kept between calls.
 */
#include "gui/bridge/mobile-state.h"

#include "common/control-protocol.h"
#include "gui/base/connection-state.h"
#include "gui/base/formatters.h"
#include "gui/base/settings-keys.h"
#include "gui/connection/connection-display.h"
#include "gui/profiles/protocol-catalogue.h"

namespace {

// The tunnel flag wins over the status: with up set, a last status that still says Handshaking
// does not count as connecting.
bool connecting(const MobileStateInputs& in)
{
    return !in.up &&
           in.status.value(OrvoProto::StatusKey::State).toString() == OrvoProto::TunnelState::Handshaking;
}

// A missing key, or a value that is not a JSON string, gives an empty string, so the map entry
// exists either way.
QString statusText(const MobileStateInputs& in, QLatin1String key)
{
    return in.status.value(key).toString();
}

// The preference switches the settings screens show, each with the store's default.
void addPreferences(QVariantMap& map)
{
    // The left name is the key in the map, the right one the key in the settings store. They
    // differ for some entries, such as failover and failoverEnabled, so renaming one side must not
    // touch the other.
    static const std::pair<const char*, const char*> keys[] = {
        {"killSwitch", "killSwitchEnabled"},
        {"failover", "failoverEnabled"},
        {"dnsOverride", "dnsOverrideEnabled"},
        {"autoLaunch", "autoLaunch"},
        {"autoConnect", "autoConnect"},
        {"startMinimized", "startMinimized"},
        {"updateCheck", "updateCheck"},
        {"notifyState", "notifyState"},
        {"loggingEnabled", "loggingEnabled"},
        {"fragmentEnabled", "fragmentEnabled"},
        {"proxyOnly", "proxyOnly"},
        {"strictKillSwitch", "strictKillSwitchEnabled"},
        {"subscriptionAutoUpdate", "subscriptionAutoUpdate"},
    };
    for (const auto& [name, key] : keys)
        map.insert(QString::fromLatin1(name), OrvoSettings::readSetting(QString::fromLatin1(key)).toBool());
}

void addTraffic(QVariantMap& map, const MobileStateInputs& in)
{
    // Both counts drop to 0 together when the connection is idle, whatever the inputs still hold.
    const bool active = mobileStateActive(in);
    const double received = active ? in.received : 0;
    const double sent = active ? in.sent : 0;
    map.insert(QStringLiteral("rx"), formatBytes(received));
    map.insert(QStringLiteral("tx"), formatBytes(sent));
    // Tests that the key is present, not its value: a status with a count of 0 still gives true,
    // also while idle.
    map.insert(QStringLiteral("hasCounters"), in.status.contains(OrvoProto::StatusKey::RxBytes));
    map.insert(QStringLiteral("rxCell"), formatBytesRich(received));
    map.insert(QStringLiteral("txCell"), formatBytesRich(sent));
    // 0 stands for no start time, as during a handshake, when the connection is active but
    // connectedSince may still be invalid.
    const qint64 since = active && in.connectedSince.isValid() ? in.connectedSince.toMSecsSinceEpoch() : 0;
    map.insert(QStringLiteral("connectedAtMs"), since);
}

} // namespace

// Disconnecting counts as active, so the figures stay visible until the disconnect is over.
bool mobileStateActive(const MobileStateInputs& in)
{
    return in.up || connecting(in) || in.disconnecting;
}

QString orbStateWord(int state)
{
    switch (state) {
    case kConnected:
        return QStringLiteral("connected");
    case kDisconnecting:
        return QStringLiteral("disconnecting");
    case kConnecting:
        return QStringLiteral("connecting");
    // Any value other than the three above reads as idle, an unknown one included.
    default:
        return QStringLiteral("idle");
    }
}

QVariantMap mobileStateMap(const MobileStateInputs& in)
{
    // One number feeds both stateWord and orbState, so the two cannot disagree. The "state" entry
    // is the service's own text and can differ from them.
    const int state = connectionState(in.up, connecting(in), in.disconnecting);
    const QString protoId = protocolOf(in.profile);
    QVariantMap map;
    map.insert(QStringLiteral("connected"), in.up);
    map.insert(QStringLiteral("state"), statusText(in, OrvoProto::StatusKey::State));
    map.insert(QStringLiteral("stateWord"), stateWord(state));
    map.insert(QStringLiteral("orbState"), orbStateWord(state));
    map.insert(QStringLiteral("serverName"), in.serverName);
    map.insert(QStringLiteral("serverPath"), in.serverPath);
    map.insert(QStringLiteral("protoId"), protoId);
    map.insert(QStringLiteral("protocol"), protoTitle(protoId));
    map.insert(QStringLiteral("protoLabel"), in.protoLabel);
    map.insert(QStringLiteral("server"), statusText(in, OrvoProto::StatusKey::Server));
    map.insert(QStringLiteral("serverHost"), in.profile.value(QLatin1String("serverIpv4AddrIn")).toString());
    map.insert(QStringLiteral("backend"), statusText(in, OrvoProto::StatusKey::Backend));
    addTraffic(map, in);
    map.insert(QStringLiteral("latency"), in.latency);
    map.insert(QStringLiteral("splitOn"), in.splitOn);
    map.insert(QStringLiteral("simpleMode"), in.simpleMode);
    map.insert(QStringLiteral("lang"), in.lang);
    addPreferences(map);
    // A missing or non-numeric code becomes 0, so 0 alone does not prove that the service sent
    // one.
    map.insert(QStringLiteral("errCode"), in.status.value(QLatin1String("errCode")).toInt(0));
    map.insert(QStringLiteral("errText"), statusText(in, QLatin1String("errText")));
    return map;
}
