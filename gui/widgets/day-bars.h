// A strip of day blocks coloured by uptime, with the day under each.
#pragma once

#include "gui/widgets/chart-day.h"

#include <QList>
#include <QWidget>

class DayBars : public QWidget
{
public:
    using QWidget::QWidget;

    // Uptime percentages, oldest first; the owner fills them and repaints.
    QList<ChartDay> days;

protected:
    void paintEvent(QPaintEvent* event) override;
};
