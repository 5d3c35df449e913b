// The "Log" page: the in-app view of the application log. The application
// log (ApplicationLog) fills the view; the page only holds it.
#pragma once

#include <QWidget>

class QPlainTextEdit;
struct ToolkitHost;

class LogPage : public QWidget
{
    Q_OBJECT
public:
    explicit LogPage(const ToolkitHost& host, QWidget* parent = nullptr);

    // Read-only; the application log caps it at its 400 blocks.
    QPlainTextEdit* view() const { return logView; }

private:
    QPlainTextEdit* logView;
};
