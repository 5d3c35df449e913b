// The background of the bottom navigation bar.
#pragma once

#include <QWidget>

class NavBarCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit NavBarCanvas(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
