// The uptime history page: per health service its uptime on each of the last
// seven days, over the seven days and its drops in them; below, the latest
// drops with start and duration; above, one summary line. It only shows
// figures computed elsewhere (uptimeFigures).
#pragma once

#include "gui/monitoring/uptime-figures.h"
#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

class HistoryPage : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPage(const ToolkitHost& host, QWidget* parent = nullptr);

    // Rebuilds the rows, the drop lines and the summary.
    void fill(const UptimeFigures& figures);

    QLabel* summary() const { return summary_; }
    QVBoxLayout* rows() const { return rows_; }
    QVBoxLayout* drops() const { return drops_; }

private:
    static QWidget* row(const UptimeRowFigures& figures);

    QLabel* summary_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QVBoxLayout* drops_ = nullptr;
};
