// The command line of orvo-tun2socks:
//   -device NAME -proxy socks5://A.B.C.D:PORT -mtu N
//   -tun-post-up "netsh interface ip set address name=NAME source=static addr=A mask=M"
//   -loglevel debug|info|warning|error|silent
// The post-up step is not run as a command: its address and mask are read
// and applied to the adapter directly.
#pragma once

#include "platform/ip-socket.h"
#include "service/tun2socks/tun2socks-log.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoTun2socks {

struct Tun2socksOptions
{
    std::string device = "ORVO";
    OrvoPlatform::Ip4Endpoint proxy;
    int mtu = 1420;
    uint32_t address = 0; // host order; 0 until the post-up step names one
    uint32_t mask = 0;
    LogLevel logLevel = LogLevel::Info;
};

// False with the reason for a missing or malformed option.
bool parseOptions(const std::vector<std::string>& arguments, Tun2socksOptions* out, std::string* error);

// The address and mask of a netsh "set address" command; false when it is not one.
bool parsePostUp(const std::string& command, uint32_t* address, uint32_t* mask);

} // namespace OrvoTun2socks
