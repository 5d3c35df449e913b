// An 88 px connect bar: a track whose knob glides to the far end while
// connected, with a shimmer sweeping it while busy and a slow glow while
// connected. Its timers run only as the state asks and while the bar is shown.
#pragma once

#include <QWidget>

#include <functional>

class VisibleTimer;

class EngageBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double knob READ knob WRITE setKnob)
public:
    explicit EngageBar(QWidget* parent = nullptr);

    // A left-button release inside the bar.
    std::function<void()> onClick;

    // 0 disconnected, 1 connecting, 2 disconnecting, 3 connected.
    void setState(int value);
    int state() const { return connection; }

    // 0 at the near end, 1 at the far end.
    double knob() const { return knobPos; }
    void setKnob(double value);
    // A 260 ms glide of the knob; an earlier glide is left running.
    void animateKnob(double target);

    // The shimmer's sweep (0..1) and the glow's pulse (radians).
    double shimmer = 0;
    double glow = 0;
    bool isHovered() const { return hovered; }

    VisibleTimer* shimmerTimer() const { return shimmerTicker; }
    VisibleTimer* glowTimer() const { return glowTicker; }

public slots:
    void engageShimmerTick();
    void engageGlowTick();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTrack(QPainter& painter, const QRectF& track) const;
    void paintKnob(QPainter& painter, const QRectF& knobRect) const;

    VisibleTimer* shimmerTicker;
    VisibleTimer* glowTicker;
    int connection = 0;
    double knobPos = 0;
    bool hovered = false;
};
