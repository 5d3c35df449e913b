// The log plumbing every backend shares: a ring of its last lines for the
// control pipe's `logs`, optionally copied into the service log, and the one
// rule that keeps outside text from forging lines in either.
#pragma once

#include "service/core/log-ring.h"
#include "service/core/vpn-backend.h"

class LoggingBackend : public VpnBackend
{
    Q_OBJECT
public:
    // Whether `cleanLogs` leaves the line "logs cleaned" behind.
    enum class CleanNote
    {
        Announced,
        Silent,
    };

    LoggingBackend(int capacity, LogRing::Stamp stamp, LogRing::CopySink copy, QObject* parent = nullptr,
                   CleanNote note = CleanNote::Announced);

    QString logs() final;
    void cleanLogs() override;

    // `text` fit for one log line: every control character (CR and LF
    // included) and the Unicode line and paragraph separators become '?'.
    static QString safeLogText(const QString& text);

    // Any thread. The whole line goes through safeLogText, so a profile's or
    // a peer's text can never start a line of its own.
    void appendLog(const QString& line);

private:
    LogRing logRing;
    const CleanNote cleanNote;
};
