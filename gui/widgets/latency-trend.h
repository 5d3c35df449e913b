// Seven daily latency bars standing on a base line, with the day under each.
#pragma once

#include "gui/widgets/chart-day.h"

#include <QList>
#include <QWidget>

class LatencyTrend : public QWidget
{
public:
    using QWidget::QWidget;

    // Average latencies in ms, oldest first; the owner fills them and repaints.
    QList<ChartDay> days;

    // A bar's height in pixels for a day's value: a stub for no data, 400 ms full.
    static int barHeight(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
};
