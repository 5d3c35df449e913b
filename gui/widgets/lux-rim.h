// A flat translucent status-cluster panel with a soft rim.
#pragma once

#include <QWidget>

class LuxRim : public QWidget
{
    Q_OBJECT
public:
    explicit LuxRim(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
