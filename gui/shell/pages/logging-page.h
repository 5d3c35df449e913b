// The "Logging" page: the Record logs switch with its 14-day note, a row per
// log stream with its file size (each opens the viewer), Save all logs and
// Clear all logs. The page shows what showState hands it and says what the
// user asked for through its signals; the window does the work.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QList>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class Toggle;
struct LoggingPageState;

class LoggingPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoggingPage(const ToolkitHost& host, QWidget* parent = nullptr);

    // The switch follows the stored state without running its action (the
    // start-up expiry may have turned recording off); the save and clear rows
    // grey while neither log has content, and still answer a click.
    void showState(const LoggingPageState& state);

    Toggle* recordingSwitch() const { return loggingSwitch; }
    QFrame* recordingCard() const { return switchCard; }
    QLabel* tunnelSizeLabel() const { return tunnelSize; }
    QLabel* appSizeLabel() const { return appSize; }
    QFrame* saveAllRow() const { return saveRow; }
    QFrame* clearRow() const { return loggingClearRow; }
    // The save-all row and the clear row, in that order.
    QList<QWidget*> liveRows() const { return loggingLiveRows; }

signals:
    // The user flipped the switch (the card or its switch).
    void recordingChanged(bool on);
    // "tunnel" or "app": open the viewer on that stream.
    void streamRequested(const QString& stream);
    void saveAllRequested();
    void clearRequested();

private:
    QFrame* buildSwitchCard();
    QWidget* buildLogsSection();
    QFrame* buildStreamRow(const QString& title, const QString& stream, QLabel** sizeOut);
    QFrame* buildActionsCard();
    QFrame* buildSaveAllRow();
    QFrame* buildClearRow();
    void makeClickable(QFrame* row, std::function<void()> click);

    ToolkitHost kit;
    Toggle* loggingSwitch = nullptr;
    QFrame* switchCard = nullptr;
    QLabel* tunnelSize = nullptr;
    QLabel* appSize = nullptr;
    QFrame* saveRow = nullptr;
    QFrame* loggingClearRow = nullptr;
    QList<QWidget*> loggingLiveRows;
};
