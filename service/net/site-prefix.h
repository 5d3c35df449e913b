// One destination of split tunnelling by site or geo data: an address and its
// prefix length.
#pragma once

#include "platform/socket-address.h"

#include <QtGlobal>

struct SitePrefix
{
    OrvoPlatform::SocketAddress address; // family 2 or 23, port 0
    qint32 prefixLength = 0;             // in bits
};
