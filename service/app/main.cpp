// orvo-service: tunnel daemon, main service, console server or admin tool,
// chosen by the command line.
#include "platform/process.h"
#include "service/app/service-entry.h"
#include "service/app/service-host.h"
#include "service/backends/tunnel-daemon.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "orvo-service: pass --console or --service (see --help)\n";

const char kHelp[] = "orvo-service \u2014 privileged VPN service scaffold\n"
                     "  --console      run in foreground (development; window is\n"
                     "                 hidden \u2014 ORVO_SHOW_CONSOLE=1 keeps it)\n"
                     "  --service      run under SCM (used by the service registration)\n"
                     "  --install      register the service (elevated)\n"
                     "  --uninstall    remove the service (elevated)\n"
                     "  --install-start register + start the service (elevated,\n"
                     "                 idempotent; asks a legacy console instance to quit)\n";

// The returned code counts only when `*decided` is true. With "--backend=stub --console", main's
// loop passes the first argument, gets false and moves on; the second one selects the role.
int runRole(const char* arg, int argc, char** argv, bool* decided)
{
    *decided = true;
    if (std::strcmp(arg, "--console") == 0) {
        // Any non-empty value keeps the window, "0" too; only an unset or empty variable hides it.
        if (qEnvironmentVariableIsEmpty("ORVO_SHOW_CONSOLE")) OrvoPlatform::hideConsoleWindow();
        return OrvoService::runServiceOrConsole(false, argc, argv);
    }
    if (std::strcmp(arg, "--service") == 0) return OrvoService::runServiceOrConsole(true, argc, argv);
    if (std::strcmp(arg, "--install") == 0) return OrvoService::installService();
    if (std::strcmp(arg, "--uninstall") == 0) return OrvoService::uninstallService();
    if (std::strcmp(arg, "--install-start") == 0) return OrvoService::installAndStartService();
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    *decided = false;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Saved before a role is chosen: serviceMain later reads "--backend=" from here, not from the
    // arguments the dispatcher gives it.
    OrvoService::savedArgc = argc;
    OrvoService::savedArgv = argv;
    OrvoPlatform::ignoreBrokenPipe();

    // Checked apart from the roles because it takes a value and counts only as the first argument.
    // Without argv[2] it falls through to the loop, which knows no such role, so the usage text is
    // printed.
    if (argc >= 3 && std::strcmp(argv[1], "tunneldaemon") == 0) {
        OrvoPlatform::hideConsoleWindow();
        return runTunnelDaemon(QString::fromLocal8Bit(argv[2]));
    }
    for (int i = 1; i < argc; ++i) {
        bool decided = false;
        const int code = runRole(argv[i], argc, argv, &decided);
        if (decided) return code;
    }
    // Reached when no argument named a role, or none was given.
    std::fputs(kUsage, stdout);
    return 2;
}
