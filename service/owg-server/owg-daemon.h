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
#include "service/wg/offloads/gro-coalescer.h"
#include "service/wg/offloads/gso-splitter.h"

#include <string>
#include <vector>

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
    void sendDatagrams(const OrvoPlatform::UdpEndpoint& to, std::vector<uint8_t>* const* datagrams,
                       size_t count) override;
    void noteSegmentation();
    void writePacket(const uint8_t* data, size_t len) override;

    std::string conf, name;
    OrvoPlatform::PacketTun tun;
    OrvoPlatform::DualStackUdp socket;
    OwgServer server;
    GsoSplitter splitter;
    GroCoalescer coalescer;
    bool coalescedReceives = false;
    bool segmentedSends = false;
    std::vector<OrvoPlatform::DualStackUdp::Datagram> outgoing; // reused
    // One pool of receive buffers, reused.
    static constexpr int kBatch = 16;
    static constexpr size_t kBuffer = 65536 + 16;
    std::vector<uint8_t> pool = std::vector<uint8_t>(kBatch * kBuffer);
    uint16_t listenPort = 0;
    int mtu = 0;
};

// One log line to stderr.
void logLine(const std::string& line);

} // namespace OrvoOwg
