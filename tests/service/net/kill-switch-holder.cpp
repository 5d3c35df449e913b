// Engages a kill switch for 192.0.2.2:51820 and holds it until killed; the
// leak test ends it with SIGKILL to see the kernel drop its table.
#include "service/net/kill-switch.h"

#include <QHostAddress>

#include <cstdio>
#include <unistd.h>

int main()
{
    KillSwitch ks;
    QString error;
    if (!ks.engage(0, QHostAddress("192.0.2.2"), 51820, {}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("engaged\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
