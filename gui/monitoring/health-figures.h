// The service health page's figures as pure functions: the row texts and
// colours, the on-air line and the baseline status line. The page shows them
// and the mobile view returns them as stored by the last refresh.
#pragma once

#include "gui/monitoring/health-service.h"

#include <QList>
#include <QString>

struct HealthRowFigures
{
    QString msText, msCol, baseText, baseCol, upText;
    QString tooltip;     // "Baseline … → now …" when a baseline is known, else empty
    bool slower = false; // counted in the status line
};

struct HealthPageFigures
{
    QList<HealthRowFigures> rows; // one per service, in list order
    QString summary;              // the on-air line
    QString baseText;             // the baseline status line
    QString baseColour;
};

// `recording`: the tunnel is up and proxy-only mode is off.
HealthRowFigures healthRowFigures(const HealthService& service, bool recording);
HealthPageFigures healthPageFigures(const QList<HealthService>& services, bool recording);
// "Network: detecting…" until a network was detected, else "Network: <label>".
QString healthNetLine(const QString& currentNetId, const QString& currentNetLabel);
// A slowdown counts above max(20, baseline / 4) ms.
int slowdownThreshold(int baseline);
