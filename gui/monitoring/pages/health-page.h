// The service health page: per health service its name, the bars of its
// recent results, its latest latency against the baseline of the current
// server and its uptime since start; above them the on-air, network and
// baseline lines, and the rows to the other three health pages. It only
// shows figures computed elsewhere (healthPageFigures).
#pragma once

#include "gui/base/page-id.h"
#include "gui/monitoring/health-figures.h"
#include "gui/widgets/toolkit-host.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

class HealthPage : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> resetBaseline;
        std::function<void(OrvoUi::PageId)> open; // pushes the page
    };

    HealthPage(const ToolkitHost& host, Actions actions, QWidget* parent = nullptr);

    // Rebuilds the rows (services and figures in the same order) and the three lines.
    void fill(const QList<HealthService>& services, const HealthPageFigures& figures, const QString& netLine);

    // Told on every show and hide of the page, the window's own (tray,
    // minimise) included: the service probes run only while it is seen.
    std::function<void(bool shown)> onShownChanged;

    QLabel* summary() const { return summary_; }
    QLabel* netLine() const { return netLine_; }
    QLabel* baseLine() const { return baseLine_; }
    QVBoxLayout* list() const { return list_; }
    QToolButton* resetButton() const { return reset_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* header(const ToolkitHost& host);
    QWidget* body(const ToolkitHost& host);
    QWidget* row(const HealthService& service, const HealthRowFigures& figures);

    Actions actions_;
    QLabel* summary_ = nullptr;
    QLabel* netLine_ = nullptr;
    QLabel* baseLine_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QToolButton* reset_ = nullptr;
};
