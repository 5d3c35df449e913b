#include "service/tun2socks/tun2socks-options.h"

#include <cstdlib>
#include <sstream>

namespace OrvoTun2socks {

namespace {

bool parseProxy(const std::string& url, OrvoPlatform::Ip4Endpoint* out)
{
    const std::string scheme = "socks5://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    const std::string rest = url.substr(scheme.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    const long port = std::strtol(rest.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port < 1 || port > 65535) return false;
    out->port = uint16_t(port);
    return OrvoPlatform::parseIp4(rest.substr(0, colon).c_str(), &out->address);
}

bool parseLevel(const std::string& name, LogLevel* out)
{
    static const std::pair<const char*, LogLevel> names[] = {
        {"debug", LogLevel::Debug},  {"info", LogLevel::Info},   {"warning", LogLevel::Warning},
        {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"silent", LogLevel::Silent}};
    for (const auto& [text, level] : names)
        if (name == text) return (*out = level), true;
    return false;
}

bool validMask(uint32_t mask)
{
    return mask != 0 && ((~mask + 1) & ~mask) == 0; // contiguous ones from the top
}

} // namespace

bool parsePostUp(const std::string& command, uint32_t* address, uint32_t* mask)
{
    std::istringstream words(command);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    if (w.size() < 5 || w[0] != "netsh" || w[1] != "interface" || w[2] != "ip" || w[3] != "set" ||
        w[4] != "address")
        return false;
    bool haveAddress = false;
    bool haveMask = false;
    for (size_t i = 5; i < w.size(); ++i) {
        if (w[i].rfind("addr=", 0) == 0) haveAddress = OrvoPlatform::parseIp4(w[i].c_str() + 5, address);
        if (w[i].rfind("mask=", 0) == 0) haveMask = OrvoPlatform::parseIp4(w[i].c_str() + 5, mask);
    }
    return haveAddress && haveMask && validMask(*mask);
}

bool parseOptions(const std::vector<std::string>& args, Tun2socksOptions* out, std::string* error)
{
    bool haveProxy = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) return (*error = "missing value after " + name), false;
        const std::string& value = args[++i];
        bool ok = true;
        if (name == "-device") {
            out->device = value.rfind("tun://", 0) == 0 ? value.substr(6) : value;
            ok = !out->device.empty() && out->device.size() < 16;
        } else if (name == "-proxy") {
            ok = haveProxy = parseProxy(value, &out->proxy);
        } else if (name == "-mtu") {
            out->mtu = std::atoi(value.c_str());
            ok = out->mtu >= 576 && out->mtu <= 65535;
        } else if (name == "-tun-post-up") {
            ok = parsePostUp(value, &out->address, &out->mask);
        } else if (name == "-loglevel") {
            ok = parseLevel(value, &out->logLevel);
        } else {
            return (*error = "unknown option " + name), false;
        }
        if (!ok) return (*error = "bad value for " + name + ": " + value), false;
    }
    if (!haveProxy) return (*error = "-proxy socks5://A.B.C.D:PORT is required"), false;
    if (out->address == 0) return (*error = "-tun-post-up must give the adapter's address and mask"), false;
    return true;
}

} // namespace OrvoTun2socks
