// The log viewer: one stream's text in a monospace view on a card that grows
// with its text up to the page, "No logs yet" while there is none, and the
// header's Save and menu buttons. What to show comes from the window
// (LogViewerModel's reloads and appends); the buttons are signals.
#pragma once

#include <QPointer>
#include <QWidget>

class ElideLabel;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
struct ToolkitHost;

class LogViewerPage : public QWidget
{
    Q_OBJECT
public:
    explicit LogViewerPage(const ToolkitHost& host, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Replaces the text (its closing line feed dropped); empty shows the
    // placeholder and disables saving.
    // The card is sized now and again 150 ms later, and the page scrolls to its end.
    void showText(const QString& text);
    // Whole lines at the end. The view follows them; the page too when it
    // was at its end.
    void appendLines(const QString& lines);
    // The card's height: its text's, at most the page's visible height.
    void layoutLogView();

    ElideLabel* titleLabel() const { return logViewerTitle; }
    QFrame* card() const { return logViewerCard; }
    QPlainTextEdit* textView() const { return logViewerText; }
    QWidget* emptyPlaceholder() const { return logViewerEmpty; }
    QScrollArea* scrollArea() const { return logViewerScroll; }
    QToolButton* saveButton() const { return logSaveButton; }
    QToolButton* menuButton() const { return logMenuButton; }

signals:
    void saveRequested();
    void menuRequested();

private:
    QWidget* buildHeaderButtons();
    QWidget* buildPlaceholder();
    void showEmpty(bool empty);
    int shownLines(int fitLines) const;
    void scrollPageToEnd();

    ElideLabel* logViewerTitle = nullptr;
    QFrame* logViewerCard = nullptr;
    QPlainTextEdit* logViewerText = nullptr;
    QWidget* logViewerEmpty = nullptr;
    QScrollArea* logViewerScroll = nullptr;
    QToolButton* logSaveButton = nullptr;
    QToolButton* logMenuButton = nullptr;
};
