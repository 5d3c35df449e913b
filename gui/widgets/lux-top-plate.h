// A status-cluster panel that shades from a lit top edge into the page.
#pragma once

#include <QWidget>

class LuxTopPlate : public QWidget
{
    Q_OBJECT
public:
    explicit LuxTopPlate(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
