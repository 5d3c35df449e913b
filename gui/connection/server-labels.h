// The texts the home page's server line is made of: the OWG generation behind
// the protocol name, the latency behind the subtitle, and the subtitle itself
// while down and while a tunnel is up. Pure functions, shared with the status
// application and the server card.
#pragma once

#include <QJsonObject>
#include <QString>

// " (version 3.1)", " (version 2)", " (version 1.5)" or empty: the newest OWG
// generation whose keys the profile carries.
QString awgVersionSuffix(const QJsonObject& profile);

// While connected "  •  <ms> ms" (empty after a failed probe); while down the
// fixed "  •  0 ms", whatever was measured.
QString latencySuffix(bool tunnelConnected, int latencyMs);

// The protocol text of the server line: the label, plus the OWG generation
// when the profile's protocol is "awg".
QString protocolText(const QString& protocolLabel, const QJsonObject& profile);

// The drawer head's subtitle from the server file: "<protocol> | <address><latency>".
QString serverSubtitle(const QString& protocolLabel, const QJsonObject& profile, bool tunnelConnected,
                       int latencyMs);

// While a tunnel is up: "<protocol>[ | <server>]<latency>", from the status.
QString liveSubtitle(const QString& protocolLabel, const QJsonObject& profile, const QString& server,
                     int latencyMs);
