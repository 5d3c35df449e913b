// The application log: every line goes to the in-app view (through
// lineShown) and, while recording is on, to orvo-gui.log. The main window owns
// one and forwards its appendLog and setLoggingEnabled here; the log page
// shows the lines.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ApplicationLog : public QObject
{
    Q_OBJECT
public:
    // The lines a view keeps.
    static constexpr int kViewBlocks = 400;

    explicit ApplicationLog(QObject* parent = nullptr);

    // One line: lineShown, and the file while `loggingEnabled` is on.
    // The text carries no time stamp. File failures are silent.
    void append(const QString& text);

    // Stores `loggingEnabled` and `logEnableDate` (now, or null when off); switching
    // on logs "log recording enabled", which reaches the file too.
    void setLoggingEnabled(bool on);

    // The last kViewBlocks lines shown, for a view made after them.
    QStringList shownLines() const { return recent; }

signals:
    // "hh:mm:ss <text>", for the in-app view.
    void lineShown(const QString& line);

private:
    QStringList recent;
};
