/*
 * Turns the health model's figures into JSON text for two views, the current state of the services
 * and their uptime history. Each request reads the model afresh and keeps nothing between calls.
 * Small helpers build the nested objects, and the texts and colours go through as the model
 * supplies them.
 */
#include "gui/bridge/health-views.h"

#include "gui/bridge/json-text.h"
#include "gui/monitoring/health-clock.h"
#include "gui/monitoring/health-model.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonArray intArray(const QList<int>& values)
{
    QJsonArray array;
    for (const int v : values)
        array.append(v);
    return array;
}

// "base" here is the service's own text; the top-level "base" in `healthJson` comes from the model
// as a whole.
QJsonObject serviceObject(const HealthService& s)
{
    return {{"name", s.label},      {"ms", s.msText}, {"msCol", s.msCol},           {"base", s.baseText},
            {"baseCol", s.baseCol}, {"up", s.upText}, {"hist", intArray(s.history)}};
}

QJsonObject uptimeRowObject(const UptimeRowFigures& row)
{
    QJsonArray days;
    for (const HealthDay& day : row.days)
        days.append(QJsonObject{{"label", day.label}, {"pct", day.value}});
    return {{"name", row.name},
            {"days", days},
            {"up", row.upText},
            {"upCol", row.upColour},
            {"drops", row.drops}};
}

} // namespace

// The pointer is used without a null check in both views, so the model must exist and outlive this
// object.
HealthViews::HealthViews(HealthModel* model) : model(model) {}

QString HealthViews::healthJson()
{
    // Runs on every request, before the list of services is read.
    model->initHealthServices();
    QJsonArray services;
    for (const HealthService& s : model->healthServices())
        services.append(serviceObject(s));
    return compactJson(QJsonObject{{"summary", model->healthSummaryText()},
                                   {"net", model->healthNetText()},
                                   {"base", model->healthBaseText()},
                                   {"baseCol", model->healthBaseColour()},
                                   {"services", services}});
}

QString HealthViews::historyJson()
{
    // One call with one clock reading feeds summary, rows and events, so they describe the same
    // moment.
    const UptimeFigures figures = model->uptimeFigures(HealthClock::now());
    QJsonArray rows;
    for (const UptimeRowFigures& row : figures.rows)
        rows.append(uptimeRowObject(row));
    // Events come from the drops of the whole result; a row's "drops" is that row's own figure.
    // With no drops this stays an empty array, and the key is still sent.
    QJsonArray events;
    for (const DropLine& drop : figures.drops)
        events.append(QJsonObject{{"text", drop.text}, {"ongoing", drop.ongoing}});
    return compactJson(QJsonObject{{"summary", figures.summary}, {"rows", rows}, {"events", events}});
}
