// `orvo-owg-server up <conf>` and `show <name>`: the TUN named after the conf,
// its addresses, the dual-stack socket on ListenPort, the signals, and the
// status file `show` reads.
//
// Status channel: the running server rewrites "<run dir>/<name>.peers" once a
// second (and after each reload) with its `show` lines, by rename so a reader
// never sees half a file, and removes it when it ends. The run dir is
// /run/orvo-owg, or $ORVO_OWG_RUN_DIR when set.
#pragma once

#include "platform/dual-stack-udp.h"
#include "platform/packet-tun.h"
#include "service/owg-server/owg-server.h"

#include <string>

namespace OrvoOwg {

class OwgDaemon : private OwgPeer::Output
{
public:
    OwgDaemon();
    // Runs until SIGTERM or SIGINT; the process exit code.
    int up(const std::string& confPath);
    // Prints the running server's peer lines; the process exit code.
    static int show(const std::string& name);

private:
    static std::string runDir();
    static std::string statusPath(const std::string& name);
    bool start(const std::string& confPath, std::string* error);
    void loop();
    void reload();
    void drainSocket();
    void drainTun();
    void writeStatus();
    void sendDatagram(const OrvoPlatform::UdpEndpoint& to, const uint8_t* data, size_t len) override;
    void writePacket(const uint8_t* data, size_t len) override;

    std::string conf, name;
    OrvoPlatform::PacketTun tun;
    OrvoPlatform::DualStackUdp socket;
    OwgServer server;
    uint16_t listenPort = 0;
    int mtu = 0;
};

// One log line to stderr.
void logLine(const std::string& line);

} // namespace OrvoOwg
