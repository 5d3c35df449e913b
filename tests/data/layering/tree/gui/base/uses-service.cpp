// Bad: the interface includes a service header.
#include "service/core/vpn-backend.h"
