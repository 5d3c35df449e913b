// The home page's background: soft gradients, a top light and a vignette in
// the skin the home page's cluster variant chooses; variants 8 and 9 drift
// slowly (while shown), the others are static.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class VisibleTimer;

class HomeCanvas : public QWidget
{
    Q_OBJECT
public:
    // `variant` is the setting "clusterVariant" as the window read it at start.
    explicit HomeCanvas(int variant, QWidget* parent = nullptr);

    int variant() const { return skin; }
    // Moving layers (radians) and the sweeping band (0..1), variants 8 and 9.
    double phase = 0;
    double drift = 0;
    qint64 lastTickMs = 0;

    // Null for the static variants.
    VisibleTimer* timer() const { return ticker; }
    static bool isAnimated(int variant) { return variant == 8 || variant == 9; }

public slots:
    // Every 16 ms: advances by the real time elapsed, so late frames keep the speed.
    void homeCanvasTick();

protected:
    virtual qint64 elapsedMs() const { return clock.elapsed(); }
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBase(QPainter& painter, const QRectF& r) const;
    void paintMovingLayers(QPainter& painter, const QRectF& r) const;

    int skin;
    QElapsedTimer clock;
    VisibleTimer* ticker = nullptr;
};
