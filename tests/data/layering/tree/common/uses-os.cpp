// Bad: operating-system headers outside the platform layer; the shared code reaches the service.
#include "service/core/ipc-server.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
