// The mobile bridge's log views: the sizes, the text and a growing tail of
// the interface's log, the text of the service's log, and copying a stream.
// "tunnel" (exactly) names the service's log, any other stream the
// interface's. The readers are the log pages' own.
#pragma once

#include <QString>

#include <functional>

class LogViews
{
public:
    static constexpr int kCopiedToastMs = 4000;

    using Toast = std::function<void(const QString& text, int ms, bool error, bool accent)>;

    LogViews(const QString& appLogPath, const QString& tunnelLogPath, Toast toast = {});

    QString streamPath(const QString& stream) const;

    // {app, tunnel, appRaw, tunRaw}: display sizes and byte counts, 0 for a file that cannot be opened.
    QString logSizes() const;
    // The last 512 KiB of the stream from a line start; "" when unreadable.
    QString logText(const QString& stream) const;
    // The interface log's size, where the first tail starts.
    double logPos() const;
    // {pos, delta}, plus reset: true when the file shrank. The service log has no tail.
    QString logTail(const QString& stream, double pos) const;
    // logText on the clipboard with "Copied", unless there is nothing to copy.
    void copy(const QString& stream) const;

private:
    QString appPath, tunnelPath;
    Toast toast;
};
