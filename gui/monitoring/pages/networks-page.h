// The network comparison page: one row per network with recorded tunnel
// quality (average latency, uptime, the bars of its samples and the delta
// against the network the computer is on now), under a summary line. It
// only shows figures computed elsewhere (networkFigures).
#pragma once

#include "gui/monitoring/network-figures.h"
#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

class NetworksPage : public QWidget
{
    Q_OBJECT
public:
    explicit NetworksPage(const ToolkitHost& host, QWidget* parent = nullptr);

    // Rebuilds the rows and the summary.
    void fill(const NetworkFigures& figures);

    QLabel* summary() const { return summary_; }
    QVBoxLayout* list() const { return list_; }

private:
    static QWidget* row(const NetworkRowFigures& figures);

    QLabel* summary_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};
