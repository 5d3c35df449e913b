// The on/off switch: a painted track with a knob that glides between the two
// ends, an accent knob and halo while checked.
#pragma once

#include <QWidget>

#include <functional>

class SelectionGlow;

class Toggle : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double knob READ knob WRITE setKnob)
public:
    explicit Toggle(QWidget* parent = nullptr);

    // Runs with the new state when the switch changes through setChecked or a click.
    std::function<void(bool)> onToggled;
    // Off: clicks on the switch itself are ignored and left to the row around it.
    bool interactive = true;

    bool isChecked() const { return checked; }
    // A change glides the knob and runs onToggled; the same state only snaps the knob.
    void setChecked(bool on);
    // Shows a stored state: snaps the knob, runs nothing.
    void setCheckedSilently(bool on);

    // 0 = off position, 1 = on position.
    double knob() const { return knobPos; }
    void setKnob(double value);
    // A 160 ms glide of the knob to `target`; a running glide is left alone.
    void animateKnob(double target);
    // Creates the halo once the switch has a parent, then shows it while checked,
    // centred on the knob.
    void syncKnobGlow();
    SelectionGlow* glow() const { return knobGlow; }

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void snap(bool on);

    bool checked = false;
    double knobPos = 0;
    SelectionGlow* knobGlow = nullptr;
};
