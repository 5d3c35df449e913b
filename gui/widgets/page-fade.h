// The overlay of a page change: the outgoing page's snapshot drawn over the
// new page and faded out by its user.
#pragma once

#include <QPixmap>
#include <QWidget>

class PageFade : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
public:
    explicit PageFade(QWidget* parent = nullptr);

    // The outgoing page, or null when it was hidden (then nothing is drawn).
    QPixmap snapshot;

    double alpha() const { return opacity; }
    void setAlpha(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity = 0;
};
