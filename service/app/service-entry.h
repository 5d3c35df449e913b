// The service program's run modes, shared by main and the service host.
#pragma once

#include <QStringList>

#include <memory>

class SplitTunnelDriver;
class VpnBackend;

namespace OrvoService {

// main's argc/argv, saved first thing: the service dispatcher hands serviceMain its own.
extern int savedArgc;
extern char** savedArgv;

// Every argument after the program path, decoded from the local 8-bit code page.
QStringList argumentList(int argc, char** argv);

// The backend chosen by the last "--backend=" argument: "stub", "wintun", else
// the tunnel-service backend. Created without a parent; the caller owns it and
// deletes it after the pipe server.
VpnBackend* makeServiceBackend(const QStringList& arguments);

// A split-tunnel driver client that has made sure the driver service exists
// (a failure is logged and does not stop the start).
std::unique_ptr<SplitTunnelDriver> makeDriverClient();

// With `service` false, the console server; with true, the service dispatcher.
int runServiceOrConsole(bool service, int argc, char** argv);

} // namespace OrvoService
