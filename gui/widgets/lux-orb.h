// The home page's connect button: a 196 px orb with a halo, a power glyph and
// the action word; busy arcs circle while connecting or disconnecting and an
// accent ring fades in while connected.
#pragma once

#include <QWidget>

#include <functional>

class VisibleTimer;

class LuxOrb : public QWidget
{
    Q_OBJECT
public:
    explicit LuxOrb(QWidget* parent = nullptr);

    // A left-button release inside the orb.
    std::function<void()> onClick;

    // 0 disconnected, 1 connecting, 2 disconnecting, 3 connected; repaints.
    void setState(int value);
    int state() const { return connection; }

    // The busy arcs' turn (0..1), the halo's breath (radians), the connected
    // level easing towards 1 while connected and 0 otherwise.
    double phase = 0;
    double spin = 0;
    double level = 0;
    bool isHovered() const { return hovered; }

    VisibleTimer* timer() const { return ticker; }
    // The action word the orb shows for a state.
    static QString label(int state);

public slots:
    // Every 16 ms while the orb is shown and something in it moves.
    void orbTick();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void wantTicks();
    void paintHalo(QPainter& painter, QPointF c) const;
    void paintBody(QPainter& painter, const QRectF& d) const;
    void paintRings(QPainter& painter, const QRectF& d) const;
    void paintGlyph(QPainter& painter, QPointF c) const;

    VisibleTimer* ticker;
    int connection = 0;
    bool hovered = false;
};
