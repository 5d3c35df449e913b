#include "gui/connection/server-labels.h"

#include "gui/profiles/protocol-catalogue.h"

#include <QJsonValue>

namespace {

// A key's text: a trimmed string, a number in 'g' with 6 digits, else empty.
QString keyText(const QJsonObject& profile, const char* key)
{
    const QJsonValue value = profile.value(QLatin1String(key));
    if (value.isString()) return value.toString().trimmed();
    if (value.isDouble()) return QString::number(value.toDouble(), 'g', 6);
    return {};
}

bool keyOn(const QJsonObject& profile, const char* key)
{
    const QString text = keyText(profile, key).toLower();
    return text == QLatin1String("on") || text == QLatin1String("true") || text == QLatin1String("1");
}

template <std::size_t N> bool anySet(const QJsonObject& profile, const char* const (&keys)[N])
{
    for (const char* key : keys)
        if (!keyText(profile, key).isEmpty()) return true;
    return false;
}

} // namespace

QString awgVersionSuffix(const QJsonObject& profile)
{
    static const char* const v31[] = {
        "header_protection_key", "content_padding_addition", "rekey_after_time",      "rekey_timeout",
        "reject_after_time",     "keepalive_timeout",        "max_handshake_attempts"};
    static const char* const v2[] = {"S3", "S4"};
    static const char* const headers[] = {"H1", "H2", "H3", "H4"};
    static const char* const v15[] = {"I1", "I2", "I3", "I4", "I5"};
    if (anySet(profile, v31) || keyOn(profile, "random_trailers") || keyOn(profile, "disable_cookies"))
        return QStringLiteral(" (version 3.1)");
    if (anySet(profile, v2)) return QStringLiteral(" (version 2)");
    for (const char* key : headers)
        if (keyText(profile, key).contains(QLatin1Char('-'))) return QStringLiteral(" (version 2)");
    if (anySet(profile, v15)) return QStringLiteral(" (version 1.5)");
    return {};
}

QString latencySuffix(bool tunnelConnected, int latencyMs)
{
    if (!tunnelConnected) return QStringLiteral("  •  0 ms");
    if (latencyMs < 0) return {};
    return QStringLiteral("  •  %1 ms").arg(latencyMs);
}

QString protocolText(const QString& protocolLabel, const QJsonObject& profile)
{
    if (protocolOf(profile) != QLatin1String("awg")) return protocolLabel;
    return protocolLabel + awgVersionSuffix(profile);
}

QString serverSubtitle(const QString& protocolLabel, const QJsonObject& profile, bool tunnelConnected,
                       int latencyMs)
{
    return protocolText(protocolLabel, profile) + QStringLiteral(" | ") +
           profile.value(QStringLiteral("serverIpv4AddrIn")).toString() +
           latencySuffix(tunnelConnected, latencyMs);
}

QString liveSubtitle(const QString& protocolLabel, const QJsonObject& profile, const QString& server,
                     int latencyMs)
{
    QString text = protocolText(protocolLabel, profile);
    if (!server.isEmpty()) text += QStringLiteral(" | ") + server;
    return text + latencySuffix(true, latencyMs);
}
