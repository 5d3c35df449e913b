#include "service/wg/pump-hold-policy.h"

#include <algorithm>

PumpHoldStep decidePumpHold(const PumpHoldState& state, const PumpPassSample& pass,
                            const PumpHoldTunables& tunables)
{
    PumpHoldStep step;
    const bool carried = pass.datagrams > 0 || pass.packets > 0;
    if (!carried || pass.waitedUs > tunables.shortWaitUs) {
        // Quiet, or traffic after a lull: start counting afresh.
        step.next.busyPasses = carried ? 1 : 0;
        return step;
    }
    // Capped so a long transfer cannot overflow it; only the threshold matters.
    step.next.busyPasses = std::min(state.busyPasses + 1, tunables.steadyPasses);
    const bool steady = step.next.busyPasses >= tunables.steadyPasses;
    const bool little = pass.datagrams <= tunables.smallDatagrams && pass.packets <= tunables.smallPackets;
    if (steady && little) step.holdUs = std::clamp(tunables.holdUs, 0, std::max(tunables.maxHoldUs, 0));
    return step;
}
