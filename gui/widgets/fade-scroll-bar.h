// The thin indicator every scroll area wears instead of a native scroll bar:
// a 4 px pill over the area's right edge, at full strength while the content
// is scrolled, wheeled or the pointer moves over it, fading out 900 ms after
// the last of these. Content that cannot scroll never shows it.
#pragma once

#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;
class QPropertyAnimation;

class FadeScrollBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
public:
    static constexpr int kHideDelayMs = 900;
    static constexpr int kFadeMs = 200;
    static constexpr int kMinLength = 40;

    // Lives in `area` (its parent), above the viewport, until the area goes.
    explicit FadeScrollBar(QAbstractScrollArea* area);

    double alpha() const { return opacity; }
    void setAlpha(double value);

    QAbstractScrollArea* scrollArea() const { return area; }
    QPropertyAnimation* fadeAnimation() const { return fade; }
    QTimer* hideTimerObject() { return &hideTimer; }

public slots:
    // Shown at full strength (when the content can scroll), the hide delay restarted.
    void poke();
    // Placed along the area's right edge by the scroll position, or hidden.
    void reposition();
    // The hide delay ran out: fade towards 0.
    void scrollFadeSlot();
    // The fade ended: hidden when it reached (almost) nothing.
    void scrollFadeDoneSlot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractScrollArea* area;
    double opacity = 0;
    QPropertyAnimation* fade;
    QTimer hideTimer;
};
