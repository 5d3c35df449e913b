// One day of a health chart: its label (the day of the month, two digits)
// and a value; a negative value means no data.
#pragma once

#include <QString>

struct ChartDay
{
    QString label;
    int value = -1;
};
