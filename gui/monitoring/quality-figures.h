// The quality dashboard's figures as pure functions: the seven-day on-air
// percentage, drops and networks, the current server's latency, one tile per
// health service and the seven-day latency trend.
#pragma once

#include "gui/monitoring/health-service.h"
#include "gui/monitoring/service-history.h"
#include "gui/monitoring/uptime-figures.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

struct QualityInputs
{
    QList<HealthService> services;
    QMap<QString, ServiceHistory> history;
    int networkCount = 0;
    QString protocolLabel;     // activeProtocolLabel
    QString latencyHost;       // the current server's probe target, empty before the first probe
    QString serverDisplayName; // shown while latencyHost is empty
    int serverLatency = -2;    // the current server's entry of the all-servers map, -2 for none
};

struct QualityTile
{
    QString name;
    QString value; // "—", "off" or the plain number
    QString colour;
};

struct QualityFigures
{
    QString hero, heroColour;
    QString sub;
    QString serverText;
    QString serverMs, serverMsColour;
    QList<QualityTile> tiles; // one per service, in list order
    QList<HealthDay> trend;   // seven days, oldest first; the value is the day's mean ms
};

QualityFigures qualityFigures(const QualityInputs& in, const QDateTime& now);
