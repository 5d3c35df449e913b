// The bottom navigation bar's sliding marker: a short accent bar with a glow.
#pragma once

#include <QWidget>

class LuxIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit LuxIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
