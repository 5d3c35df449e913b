// The page switch's cross-fade overlay until the toolkit's painted one
// arrives: paints a snapshot of the page left behind at the opacity "alpha".
#pragma once

#include <QPixmap>
#include <QWidget>

class PageFadeStandIn : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
public:
    explicit PageFadeStandIn(QWidget* parent = nullptr);

    double alpha() const { return alphaValue; }
    void setAlpha(double value);
    // An empty picture paints nothing.
    void setSnapshot(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double alphaValue = 0;
    QPixmap snapshot;
};
