// The page card: an inset fill with a rim. On the home canvas every card
// shades over the canvas's height, so they share one continuous shade.
#pragma once

#include <QWidget>

class QPainter;

class LuxSheet : public QWidget
{
    Q_OBJECT
public:
    explicit LuxSheet(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintShadow(QPainter& painter) const;
};
