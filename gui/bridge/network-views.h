// The mobile bridge's network and quality views: the network comparison and
// quality pages' figures, computed afresh from the health model and its
// stores at each call (the pages need not exist), as compact JSON texts.
#pragma once

#include "gui/monitoring/quality-figures.h"

#include <QString>

#include <functional>

class HealthModel;

class NetworkViews
{
public:
    // The quality dashboard's server side (protocol, probed host, latency).
    using QualitySource = std::function<QualityInputs()>;

    // The model is not owned.
    NetworkViews(HealthModel* model, QualitySource quality);

    // {summary, networks: [{label, ms, msCol, sub, delta, deltaCol, hist}]}. The
    // network is detected again and becomes the current id; the summary keeps
    // the label the pages last showed.
    QString networksJson();
    // {hero, heroCol, sub, tunnel, tunnelMs, tunnelMsCol, tiles: [{name, v, col}],
    //  trend: [{label, ms}]} over the seven days that end today.
    QString qualityJson();

private:
    HealthModel* model;
    QualitySource quality;
};
