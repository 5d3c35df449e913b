// The application log: every line goes to the in-app view and, while recording
// is on, to orvo-gui.log. The main window owns one and forwards its appendLog
// and setLoggingEnabled here; the log page hands over its view.
#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

class ApplicationLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int kViewBlocks = 400;

    explicit ApplicationLog(QObject* parent = nullptr);

    // The view that shows "hh:mm:ss <text>" lines; capped at 400 blocks. May go away.
    void setView(QPlainTextEdit* view);
    QPlainTextEdit* view() const { return logView; }

    // One line: the view when there is one, the file while `loggingEnabled` is on.
    // The text carries no time stamp. File failures are silent.
    void append(const QString& text);

    // Stores `loggingEnabled` and `logEnableDate` (now, or null when off); switching
    // on logs "log recording enabled", which reaches the file too.
    void setLoggingEnabled(bool on);

private:
    QPointer<QPlainTextEdit> logView;
};
