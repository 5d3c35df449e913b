#include "service/core/debug-switches.h"

#include <QtGlobal>

namespace OrvoService {

bool killSwitchDebugSkipped()
{
    static const bool skipped = qEnvironmentVariableIsSet("ORVO_DEBUG_NO_KILLSWITCH");
    return skipped;
}

} // namespace OrvoService
