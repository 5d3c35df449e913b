// Where the unified (v2) cgroup hierarchy is mounted. Apart from the split
// tunnel's component, so that asking whether split tunnelling can work pulls
// in none of its nftables and routing code.
#pragma once

#include <QString>

namespace OrvoPlatform {

class CgroupHierarchy
{
public:
    // /sys/fs/cgroup, or /sys/fs/cgroup/unified on a hybrid layout (ORVO_CGROUP2_ROOT
    // may name one of those for tests); empty when there is none.
    static QString unifiedRoot();
};

} // namespace OrvoPlatform
