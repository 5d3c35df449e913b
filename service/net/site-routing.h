// What a profile's split-tunnel sites and geo categories come to at
// activation, gathered the same way by every backend: the route prefixes,
// the kill switch's exception texts and whether geo routing added any.
#pragma once

#include "common/interface-config.h"
#include "service/net/site-prefix.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct SiteRouting
{
    QList<SitePrefix> prefixes;
    QStringList v4; // exception texts "address/prefix", geo covers after them
    bool geoApplied = false;
};

// The listed sites (sites mode 1 or 2), then the geo categories; `log` gets
// a line for each that applied and a warning when the geo file could not be used.
SiteRouting collectSiteRouting(const OrvoProto::InterfaceConfig& profile,
                               const std::function<void(const QString&)>& log);
