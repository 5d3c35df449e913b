// tun2socks's log: one line per event on standard output, which the service
// collects into tun2socks-run.log.
#pragma once

namespace OrvoTun2socks {

enum class LogLevel
{
    Debug,
    Info,
    Warning,
    Error,
    Silent,
};

void setLogLevel(LogLevel level);
bool logEnabled(LogLevel level);
// printf-style; the line gets the time and the level in front.
void logLine(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace OrvoTun2socks
