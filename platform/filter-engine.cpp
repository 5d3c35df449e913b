/*
 * Builds filter conditions, each factory filling the fields its kind of match uses and leaving the
 * others at their defaults, and creates the nftables session that callers own and drive through
 * the abstract engine interface.
 */
#include "platform/filter-engine.h"

#include "platform/nft-session.h"

namespace OrvoPlatform {

FilterCondition FilterCondition::make(Field field, quint64 value)
{
    FilterCondition c;
    c.field = field;
    c.value = value;
    return c;
}

FilterCondition FilterCondition::v4(quint32 address, quint32 mask)
{
    FilterCondition c;
    c.field = Field::RemoteAddressV4;
    c.v4Address = address;
    c.v4Mask = mask;
    return c;
}

FilterCondition FilterCondition::v6(const std::array<quint8, 16>& address, quint8 prefixLength)
{
    FilterCondition c;
    c.field = Field::RemoteAddressV6;
    c.v6Address = address;
    c.v6PrefixLength = prefixLength;
    return c;
}

std::unique_ptr<FilterEngine> FilterEngine::create()
{
    return std::make_unique<NftSession>();
}

} // namespace OrvoPlatform
