#include "service/tun2socks/tun2socks-log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace OrvoTun2socks {

namespace {

std::atomic<LogLevel> threshold{LogLevel::Info};
std::mutex outputLock;

const char* levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    default:
        return "error";
    }
}

} // namespace

void setLogLevel(LogLevel level)
{
    threshold = level;
}

bool logEnabled(LogLevel level)
{
    return level != LogLevel::Silent && level >= threshold.load();
}

void logLine(LogLevel level, const char* format, ...)
{
    if (!logEnabled(level)) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::lock_guard lock(outputLock);
    std::fprintf(stdout, "%s [%s] %s\n", stamp, levelName(level), text);
    std::fflush(stdout);
}

} // namespace OrvoTun2socks
