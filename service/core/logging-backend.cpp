/*
 * Replaces control characters in each line before it reaches the ring, so the copy sink behind the
 * ring gets the same text; reading and emptying go straight to the ring.
 */
#include "service/core/logging-backend.h"

LoggingBackend::LoggingBackend(int capacity, LogRing::Stamp stamp, LogRing::CopySink copy, QObject* parent,
                               CleanNote note)
    : VpnBackend(parent), logRing(capacity, stamp, std::move(copy)), cleanNote(note)
{
}

QString LoggingBackend::logs()
{
    return logRing.joined();
}

void LoggingBackend::cleanLogs()
{
    logRing.clear();
    // Added after the clear, so the note is not wiped with the old lines.
    if (cleanNote == CleanNote::Announced) appendLog(QStringLiteral("logs cleaned"));
}

QString LoggingBackend::safeLogText(const QString& text)
{
    QString safe = text;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) c = QLatin1Char('?');
    }
    return safe;
}

void LoggingBackend::appendLog(const QString& line)
{
    logRing.append(safeLogText(line));
}
