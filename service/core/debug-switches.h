// Switches for debugging a machine by hand, read from the environment once
// per process.
#pragma once

namespace OrvoService {

// ORVO_DEBUG_NO_KILLSWITCH set: neither the tunnel daemon nor the main
// service's crash guard engages a kill switch.
bool killSwitchDebugSkipped();

} // namespace OrvoService
