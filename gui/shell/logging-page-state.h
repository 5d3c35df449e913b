// What the logging page shows, read fresh on every refresh: the recording
// switch (which may have been turned off by the start-up expiry or the
// invokable API, so the page sets its switch silently), the two log sizes and
// whether the save and clear rows are live.
#pragma once

#include <QString>

struct LoggingPageState
{
    bool recording = false;
    qint64 appSize = 0;
    qint64 tunnelSize = 0;

    // The save-all and clear rows are greyed while neither log has content.
    bool hasLogs() const { return appSize > 0 || tunnelSize > 0; }
    // "Enabled" / "Disabled" for the application page's Logging row.
    QString stateText() const;
    QString appLine() const;
    QString tunnelLine() const;
};

// `loggingEnabled` (default false) and the sizes of the two log files.
LoggingPageState readLoggingPageState();

// The switch's note. Expiry turns recording off after 14 days and deletes the
// recorded application log; the service's tunnel log is not touched, so the
// note names only what really goes.
QString recordingNoteText();
