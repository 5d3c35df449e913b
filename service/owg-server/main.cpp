// orvo-owg-server: the OWG/WireGuard server of a user's own server.
//   orvo-owg-server up <conf>    run in the foreground (SIGHUP reloads peers)
//   orvo-owg-server show <name>  the running server's peers, one line each
//   orvo-owg-server --version
#include "service/owg-server/owg-daemon.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kVersion[] = "0.1.0";

int usage()
{
    std::fputs("usage: orvo-owg-server up <conf> | show <name> | --version\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orvo-owg-server %s\n", kVersion);
        return 0;
    }
    if (argc != 3) return usage();
    if (std::strcmp(argv[1], "up") == 0) {
        OrvoOwg::OwgDaemon daemon;
        return daemon.up(argv[2]);
    }
    if (std::strcmp(argv[1], "show") == 0) return OrvoOwg::OwgDaemon::show(argv[2]);
    return usage();
}
