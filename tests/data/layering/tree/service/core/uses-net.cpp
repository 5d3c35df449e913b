// Bad: the service core reaches into network control.
#include "service/net/route-manager.h"
