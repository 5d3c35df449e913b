// A sunken telemetry well with an inner shadow along its top.
#pragma once

#include <QWidget>

class LuxWell : public QWidget
{
    Q_OBJECT
public:
    explicit LuxWell(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
