// The network comparison page's figures as pure functions: one row per
// network of the history (the current one first, then by last use), each with
// its average, uptime, sample chart and delta against the current network.
#pragma once

#include "gui/monitoring/network-history.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

struct NetworkRowFigures
{
    QString id;
    QString label;
    QList<int> samples; // every sample's avg, oldest first (-1 included)
    int avg = -1;
    QString msText, msColour;
    QString uptimeText; // "%1% · %2": uptime and number of samples
    QString delta, deltaColour;
    QString tooltip; // "Last used … · … probes"
    bool current = false;
};

struct NetworkFigures
{
    QList<NetworkRowFigures> rows;
    QString summary;
};

// `now` gives the time zone of the tooltips' dates.
NetworkFigures networkFigures(const QMap<QString, NetworkRecord>& history, const QString& currentNetId,
                              const QString& currentNetLabel, const QDateTime& now);
// The text of the list without networks.
QString noNetworksText();
