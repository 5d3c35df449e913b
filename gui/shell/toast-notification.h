// State notifications in the desktop's notification centre (the stand-in for
// Windows toasts): one desktop notification per call, under the interface's
// application id. The caller falls back to a tray balloon when it fails.
#pragma once

#include <QString>

// The application id the notification names (the desktop file's name).
inline constexpr char kToastApplicationId[] = "ORVO.VPN.Client";

// True when the notification server took the notification. The title is plain
// text; the body is sent escaped when the server reads markup in bodies, so
// markup in it shows literally. No server answering in time: false.
bool showWindowsToast(const QString& title, const QString& body);

// "&", "<", ">" and the double quote as entities; the apostrophe stays.
QString xmlEscape(const QString& text);
