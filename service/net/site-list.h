// Turns the profile's split-tunnel site list (addresses, prefixes, host names)
// into route prefixes and kill-switch exception texts.
#pragma once

#include "common/site-entry.h"
#include "service/net/site-prefix.h"

#include <QList>
#include <QStringList>

// The parser stops adding once this many records are in `prefixes`.
inline constexpr int kMaxSitePrefixes = OrvoProto::kMaxSiteRecords;

// Appends a record per usable entry to `prefixes` and, when `v4Addresses` is
// given, an exception text "address/prefix" per record (both families; the
// kill switch lets exactly that range through). Literal entries add a text
// each time; resolved host names add a text only once. Unusable entries are
// skipped silently: a prefix that is not a number or is too long for its
// family would otherwise send far more than the site past or into the tunnel.
// Each entry is read by OrvoProto::SiteEntry, the rule the interface stores by.
void parseSiteList(const QStringList& sites, QList<SitePrefix>& prefixes, QStringList* v4Addresses = nullptr);
