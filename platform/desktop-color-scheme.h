// The desktop's light or dark preference, the stand-in for the Windows app theme
// value. Read from the settings portal (org.freedesktop.appearance color-scheme,
// https://flatpak.github.io/xdg-desktop-portal/docs/doc-org.freedesktop.portal.Settings.html)
// on the session bus.
#pragma once

#include <QString>

#include <optional>

namespace OrvoPlatform {

// 1 when apps should use the light theme, 0 for dark. The portal's "prefer dark"
// (1) gives 0; "prefer light" (2) and "no preference" (0, a desktop left at its
// default) give 1. Without a session bus, or when nothing answers within
// `timeoutMs`, 0. The bus is DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus,
// looked up on every call.
int appsUseLightTheme(int timeoutMs = 500);

// The mapping above for a portal answer; no answer gives 0.
int appsUseLightThemeFor(std::optional<uint> colorScheme);

// The session bus address as appsUseLightTheme finds it; empty when there is none.
QString sessionBusAddress();

} // namespace OrvoPlatform
