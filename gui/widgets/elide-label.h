// A one-line label that shows its text elided at the right to the width it
// gets and, when the pointer rests on it, scrolls the full text once to its
// end, holds it there and scrolls back.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>

class ElideLabel : public QLabel
{
public:
    // Marquee states.
    enum State : int
    {
        Idle = 0,
        Forward = 1, // scrolling to the end or holding there
        Back = 3,
    };

    explicit ElideLabel(const QString& text = QString(), QWidget* parent = nullptr);
    ~ElideLabel() override;

    // The only way pages set the text; the same text leaves a running marquee alone.
    void setText(const QString& text);
    QString fullText() const { return full; }
    // What the label shows: the full text elided to the contents width.
    QString shownText() const { return QLabel::text(); }
    void refitText();

    // The marquee's steps; the timers and the animation call them.
    void startMarquee();
    void startBackScroll();
    void elideOffsetSlot(const QVariant& value);
    void elideAnimDoneSlot();

    int state() const { return marquee; }
    double offset() const { return scroll; }
    double overflow() const { return overflowPx; }
    bool isHovered() const { return hovered; }
    bool hasPlayed() const { return played; }
    QTimer* hoverTimer() { return &hoverDelay; }
    QTimer* holdTimer() { return &holdDelay; }
    QVariantAnimation* animation() { return &anim; }

    // The forward scroll's duration for an overflow: 6 ms a pixel, 400 to 700 ms.
    static int marqueeDuration(double overflow);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reset();
    void paintScrolled();
    void drawTextBand(QPainter& painter, const QRect& clip, double opacity, const QRect& textRect,
                      const QPalette& palette);

    QString full;
    QTimer hoverDelay;
    QTimer holdDelay;
    QVariantAnimation anim;
    int marquee = Idle;
    bool hovered = false;
    bool played = false;
    double scroll = 0;
    double startX = 0;
    double overflowPx = 0;
    int fullWidth = 0;
};
