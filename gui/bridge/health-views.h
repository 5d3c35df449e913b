// The mobile bridge's health and history views: what the service health page
// shows (the texts of its last refresh, each service's recent results) and the
// uptime history page's seven days, computed afresh, as compact JSON texts.
// Both read the health model the pages read; neither changes a file.
#pragma once

#include <QString>

class HealthModel;

class HealthViews
{
public:
    // The model is not owned.
    explicit HealthViews(HealthModel* model);

    // {summary, net, base, baseCol, services: [{name, ms, msCol, base, baseCol, up, hist}]}
    QString healthJson();
    // {summary, rows: [{name, days: [{label, pct}], up, upCol, drops}], events: [{text, ongoing}]}
    // over the seven days that end today (the health clock's).
    QString historyJson();

private:
    HealthModel* model;
};
