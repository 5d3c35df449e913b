#include "platform/process.h"

#include <csignal>
#include <unistd.h>

namespace OrvoPlatform {

void hideConsoleWindow() {}

void ignoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

bool isElevated()
{
    return ::geteuid() == 0;
}

} // namespace OrvoPlatform
