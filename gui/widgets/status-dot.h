// The caption's connection dot: a pulsing accent halo while connected, a quiet
// grey dot otherwise.
#pragma once

#include <QWidget>

class VisibleTimer;

class StatusDot : public QWidget
{
    Q_OBJECT
public:
    explicit StatusDot(QWidget* parent = nullptr);

    // Connected: the halo pulses; off, the dot is still and its timer stops.
    void setOn(bool value);
    bool isOn() const { return on; }
    // The pulse's phase in radians; it rests while the dot is off, so the halo
    // resumes where it stood.
    double phase = 0;

    VisibleTimer* timer() const { return pulse; }

public slots:
    // Every 30 ms while the dot is on and shown: advances the pulse and repaints.
    void dotPulseTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VisibleTimer* pulse;
    bool on = false;
};
