// The main service "ORVO-service" under the service control manager: its
// registration, its service main with the status it reports, and its
// control handler.
#pragma once

#include <QString>

namespace OrvoPlatform {
class ServiceManager;
enum class ServiceControl : quint32;
} // namespace OrvoPlatform

namespace OrvoService {

extern const QString kServiceName; // "ORVO-service"

// Runs the dispatcher for "ORVO-service"; 0 when it returns, 1 when it cannot
// start (the program was not started by the service control manager).
int runServiceDispatcher();

// Registers the service (auto start, restart on failure, access list); 0 also
// when it exists already. Refuses a program that other users could replace.
int installService();
// Asks the service to stop and deletes it; 0 or 1.
int uninstallService();
// Tells a console instance on the control pipe to quit, installs, starts and
// waits for running; 0 or 1.
int installAndStartService();

// Sets the service's access list; failures only log a warning.
void applyServiceDacl(OrvoPlatform::ServiceManager& scm);

// The service main the dispatcher runs on its service thread.
void serviceMain();
// Stop and shutdown while running: report stop pending and quit the event loop.
void serviceControlHandler(OrvoPlatform::ServiceControl control);

} // namespace OrvoService
