// The provisioning code's log lines (runner steps, management runs). The library
// has no log file of its own: the interface points the sink at its boot log and
// application log. Lines never carry a password or a server's key material.
#pragma once

#include <QString>

#include <functional>

namespace OrvoProvisioning {

using LogSink = std::function<void(const QString&)>;

// Replaces the sink; an empty sink drops the lines.
void setLogSink(LogSink sink);
void log(const QString& line);

} // namespace OrvoProvisioning
