// The accent outline that marks the chosen segment of a segmented bar. It
// slides to a cell in 180 ms and, when the bar is resized, sits on the chosen
// cell at once.
#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

class SegThumb : public QWidget
{
    Q_OBJECT
public:
    // A direct child of `bar`; watches the bar's resizes.
    explicit SegThumb(QWidget* bar);

    // Slides from the current geometry to `cell`'s (a zero-length move when already there).
    void slideTo(const QWidget* cell);
    // Stops a slide and sits on the bar's chosen cell, when it still exists.
    void snapToSelected();
    QPropertyAnimation* animation() const { return slide; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPropertyAnimation* slide = nullptr;
};

// The bar's dynamic property naming its chosen cell, a QPointer<QWidget>.
inline constexpr char kSegSelProperty[] = "segSelPtr";
