/*
 * Reads figures from the health model and reshapes them into JSON objects whose keys the front end
 * relies on. The network view first refreshes the model's history and current network, so it
 * changes the model, while the quality view pulls its server side from a callback. Texts and
 * colours arrive ready from the figures code and pass through unchanged.
 */
#include "gui/bridge/network-views.h"

#include "gui/bridge/json-text.h"
#include "gui/monitoring/health-clock.h"
#include "gui/monitoring/health-model.h"
#include "gui/monitoring/network-figures.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject networkObject(const NetworkRowFigures& row)
{
    // Keeps the order of the samples; a network without samples gets an empty array, not a missing
    // key.
    QJsonArray hist;
    for (const int avg : row.samples)
        hist.append(avg);
    return {{"label", row.label},    {"ms", row.msText},   {"msCol", row.msColour},
            {"sub", row.uptimeText}, {"delta", row.delta}, {"deltaCol", row.deltaColour},
            {"hist", hist}};
}

} // namespace

NetworkViews::NetworkViews(HealthModel* model, QualitySource quality)
    : model(model), quality(std::move(quality))
{
}

QString NetworkViews::networksJson()
{
    // The order matters: the history is loaded and the detected network noted before the figures
    // are computed, because they take both the stored networks and the current id.
    NetworkHistoryStore* history = model->networkHistory();
    history->load();
    model->noteNetworkId(model->detectNetwork());
    const NetworkFigures figures = ::networkFigures(history->networks(), model->currentNetId(),
                                                    model->currentNetLabel(), HealthClock::now());
    QJsonArray networks;
    for (const NetworkRowFigures& row : figures.rows)
        networks.append(networkObject(row));
    return compactJson(QJsonObject{{"summary", figures.summary}, {"networks", networks}});
}

QString NetworkViews::qualityJson()
{
    // Without a callback the figures are computed from default inputs, so the page still gets its
    // complete set of keys.
    const QualityFigures f = model->qualityFigures(quality ? quality() : QualityInputs{}, HealthClock::now());
    QJsonArray tiles;
    for (const QualityTile& tile : f.tiles)
        tiles.append(QJsonObject{{"name", tile.name}, {"v", tile.value}, {"col", tile.colour}});
    QJsonArray trend;
    for (const HealthDay& day : f.trend)
        trend.append(QJsonObject{{"label", day.label}, {"ms", day.value}});
    return compactJson(QJsonObject{{"hero", f.hero},
                                   {"heroCol", f.heroColour},
                                   {"sub", f.sub},
                                   {"tunnel", f.serverText},
                                   {"tunnelMs", f.serverMs},
                                   {"tunnelMsCol", f.serverMsColour},
                                   {"tiles", tiles},
                                   {"trend", trend}});
}
