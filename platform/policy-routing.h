// Policy routing by packet mark (rtnetlink rules, see ip-rule(8)) and the
// default routes of a routing table of our own, in the current network namespace.
#pragma once

#include "platform/result.h"

#include <QtGlobal>

namespace OrvoPlatform {

class PolicyRouting
{
public:
    // A rule for `family` (FamilyV4/FamilyV6) at `priority`: packets whose mark
    // has every bit of `mark` look up `table`; with `suppressPrefix` >= 0, routes
    // of that prefix length or shorter in it are not taken.
    static Result addMarkRule(quint16 family, quint32 priority, quint32 mark, quint32 table,
                              int suppressPrefix = -1);
    // Every rule of either family at `priority`.
    static Result removeRules(quint32 priority);
    // Copies the default routes of the main table through `ifIndex` into `table`.
    static Result copyDefaultRoutes(quint32 ifIndex, quint32 table);
    // Every route of `table`.
    static Result flushTable(quint32 table);
    // The number of rules at `priority` (tests and the clean-up check).
    static int countRules(quint32 priority);
};

} // namespace OrvoPlatform
