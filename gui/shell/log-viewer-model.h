// The log viewer's data, without its widgets: the last 512 KiB of one stream
// (the application log or the service's tunnel log), and while the
// application log is shown, the whole lines appended to it, looked for once a
// second. The page shows what `reloaded` and `appended` hand it.
#pragma once

#include <QObject>
#include <QString>

class QTimer;

class LogViewerModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kTailBytes = 0x80000;
    static constexpr int kPollMs = 1000;

    explicit LogViewerModel(QObject* parent = nullptr);

    // "tunnel" is the service's log; anything else (normally "app") the application log.
    void setStream(const QString& stream) { streamName = stream; }
    QString stream() const { return streamName; }
    bool showsTunnel() const { return streamName == QLatin1String("tunnel"); }
    // "Tunnel" / "Application".
    QString title() const;
    // "No logs yet", shown while the text is empty.
    static QString placeholderText();

    // The page was shown: reload, then follow the application log (never the
    // tunnel log, which only a reload or showing the page again brings up to date).
    void pageShown();
    // Another page replaced the viewer: stop following.
    void pageHidden();
    bool isFollowing() const;

    // The stream's last 512 KiB from a line start; the tail position moves to
    // the application log's end whatever the stream.
    void reload();
    // One look at the application log: whole new lines are appended, a file
    // that shrank (cleared or replaced) is reloaded, a partial line waits.
    void poll();

    QString text() const { return shownText; }
    bool isEmpty() const { return shownText.isEmpty(); }
    qint64 tailPosition() const { return tailPos; }

signals:
    // The whole text to show (empty: show the placeholder, disable saving).
    void reloaded(const QString& text);
    // Whole lines to add at the end, trimmed.
    void appended(const QString& lines);

private:
    QString streamName;
    QString shownText;
    qint64 tailPos = 0;
    QTimer* tailTimer = nullptr;
};
