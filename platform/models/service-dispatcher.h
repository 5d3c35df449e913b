// The service process's side of the supervisor (service-manager.h): the
// stand-in for the service control dispatcher, the control handler
// registration and the status reports.
//
// The supervisor starts a service with one end of a socket pair as file
// descriptor ORVO_SCM_CHANNEL; a program started by hand has none and its
// dispatcher fails with 1063, as on Windows.
#pragma once

#include "platform/models/service-manager.h"
#include "platform/result.h"

#include <functional>

namespace OrvoPlatform {

class ServiceDispatcher
{
public:
    using ServiceMain = std::function<void()>;
    using ControlHandler = std::function<void(ServiceControl control)>;

    // Connects to the supervisor for `serviceName`, runs `serviceMain` on a
    // thread of its own and, on the calling thread, hands each control the
    // supervisor relays to the registered handler. Returns 0 once serviceMain
    // has returned; 1063 at once when the process was not started by the
    // supervisor. One service per process.
    static Result run(const QString& serviceName, ServiceMain serviceMain);

    // Registers the handler for the service being run; 1060 for another name
    // or outside run(). Controls that arrive before it are answered without
    // a handler.
    static Result registerControlHandler(const QString& serviceName, ControlHandler handler);

    // Reports the service's status to the supervisor; any thread. The
    // process id is filled in by the supervisor. 1063 when no supervisor
    // connection exists or it is gone.
    static Result reportStatus(const ServiceStatus& status);
};

} // namespace OrvoPlatform
