// The progress panel of a set-up run: what runs (installing or removing, and
// the protocol), a bar that creeps toward the current step's target, the
// elapsed time, and the list of named steps with the current one marked. A
// 300 ms timer of its own drives the bar and the clock while a run lasts.
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QTimer;

class SetupProgressPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 300;
    static constexpr int kRows = 5; // the longest step list

    explicit SetupProgressPanel(QWidget* parent = nullptr);

    QLabel* actionLabel() const { return action; }
    QLabel* protocolLabel() const { return protocol; }
    QLabel* elapsedLabel() const { return elapsed; }
    QWidget* barFill() const { return fill; }
    QWidget* barTrack() const { return track; }
    QTimer* tickTimer() const { return timer; }

    // A run starts: the headings, a fresh bar and clock, the rows fitted to
    // `steps`, step 0; the panel shows and the timer runs.
    void begin(const QString& actionText, const QString& protocolTitle, const QStringList& steps);
    // The run has ended: the timer stops and the panel hides.
    void end();

    // Marks the rows before, at and after `step`, and raises the bar's target.
    void paintSteps(int step);
    // One timer step: the bar creeps, the clock shows the time since begin().
    void tick();
    void tick(qint64 nowMs);

    int step() const { return current; }
    double shownFraction() const { return v; }
    double targetFraction() const { return target; }
    qint64 startedAtMs() const { return t0; }
    void setStartedAtMs(qint64 ms) { t0 = ms; }

private:
    QWidget* buildBar();
    QFrame* buildStepFrame();

    QLabel* action = nullptr;
    QLabel* protocol = nullptr;
    QWidget* track = nullptr;
    QWidget* fill = nullptr;
    QLabel* elapsed = nullptr;
    QFrame* steps = nullptr;
    QTimer* timer = nullptr;
    double v = 0;
    double target = 0;
    qint64 t0 = 0;
    int current = 0;
};
