// The quality dashboard: the seven-day on-air figure, drops and networks, the
// current server with its latency, one tile per health service, the seven-day
// latency trend and the rows to the other three health pages. It only shows
// figures computed elsewhere (qualityFigures).
#pragma once

#include "gui/base/page-id.h"
#include "gui/monitoring/quality-figures.h"
#include "gui/widgets/toolkit-host.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>

class LatencyTrend;
class QLabel;

class QualityPage : public QWidget
{
    Q_OBJECT
public:
    // Tiles and rows open a page, pushed.
    using Open = std::function<void(OrvoUi::PageId)>;

    // One tile per name, in the health services' order.
    QualityPage(const ToolkitHost& host, const QStringList& serviceNames, Open open,
                QWidget* parent = nullptr);

    // Rewrites every text and colour, and the trend.
    void fill(const QualityFigures& figures);

    QLabel* hero() const { return hero_; }
    QLabel* sub() const { return sub_; }
    QLabel* serverLabel() const { return serverLabel_; }
    QLabel* serverMs() const { return serverMs_; }
    // (name, value) of each tile.
    const QList<QPair<QLabel*, QLabel*>>& tiles() const { return tiles_; }
    QList<QFrame*> tileFrames() const { return tileFrames_; }
    LatencyTrend* trend() const { return trend_; }

private:
    QWidget* serverCard();
    QWidget* tileGrid(const ToolkitHost& host, const QStringList& names);

    Open open_;
    QLabel* hero_ = nullptr;
    QLabel* sub_ = nullptr;
    QLabel* serverLabel_ = nullptr;
    QLabel* serverMs_ = nullptr;
    QList<QPair<QLabel*, QLabel*>> tiles_;
    QList<QFrame*> tileFrames_;
    LatencyTrend* trend_ = nullptr;
};
