// Stands in for the DNS policy until that part of RouteManager is linked in:
// these tests never apply a policy, so there is nothing to remove.
#include "service/net/route-manager.h"

void RouteManager::removeDnsPolicy() {}
