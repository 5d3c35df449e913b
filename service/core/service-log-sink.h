// The log callback the server modes hand to their network-control objects.
#pragma once

#include <QString>

namespace OrvoService {

// One warning: the local ISO date-time and the message, as two debug-stream items.
void serviceLogSink(const QString& message);

} // namespace OrvoService
