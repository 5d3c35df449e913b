#include "service/owg-server/owg-config.h"

#include "platform/dual-stack-udp.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace OrvoOwg {

namespace {

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::vector<std::string> splitList(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!trim(item).empty()) out.push_back(trim(item));
    return out;
}

bool parseUnsigned(const std::string& text, uint64_t max, uint64_t* out)
{
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > max) return false;
    *out = v;
    return true;
}

// "N" or "LO-HI", as the client reads H1..H4.
bool parseRange(const std::string& text, OrvoWg::Range* out)
{
    const auto dash = text.find('-');
    uint64_t lo = 0, hi = 0;
    if (!parseUnsigned(trim(text.substr(0, dash)), 0xffffffffu, &lo)) return false;
    hi = lo;
    if (dash != std::string::npos && !parseUnsigned(trim(text.substr(dash + 1)), 0xffffffffu, &hi))
        return false;
    if (hi < lo) return false;
    *out = {uint32_t(lo), uint32_t(hi)};
    return true;
}

bool parseInt(const std::string& text, int lo, int hi, int32_t* out)
{
    uint64_t v = 0;
    if (!parseUnsigned(text, uint64_t(hi), &v) || int64_t(v) < lo) return false;
    *out = int32_t(v);
    return true;
}

bool parseKey(const std::string& text, OrvoWg::Key* out)
{
    return OrvoWg::decodeKeyBase64(text.c_str(), out->data());
}

// The OWG keys, wherever they stand; false for a bad value, `known` false for another key.
bool applyObfKey(const std::string& key, const std::string& value, OrvoWg::ObfParams* o, bool* known)
{
    *known = true;
    OrvoWg::Range* ranges[4] = {&o->H1, &o->H2, &o->H3, &o->H4};
    int32_t* sizes[4] = {&o->S1, &o->S2, &o->S3, &o->S4};
    std::string* chains[5] = {&o->I1, &o->I2, &o->I3, &o->I4, &o->I5};
    if (key == "jc") return parseInt(value, 0, 128, &o->Jc);
    if (key == "jmin") return parseInt(value, 0, 1280, &o->Jmin);
    if (key == "jmax") return parseInt(value, 0, 1280, &o->Jmax);
    if (key.size() == 2 && key[1] >= '1' && key[1] <= '4') {
        const int i = key[1] - '1';
        if (key[0] == 'h') return parseRange(value, ranges[i]);
        if (key[0] == 's') return parseInt(value, 0, 4000, sizes[i]);
    }
    if (key.size() == 2 && key[0] == 'i' && key[1] >= '1' && key[1] <= '5') {
        *chains[key[1] - '1'] = value;
        return true;
    }
    *known = false;
    return true;
}

bool checkObf(const OrvoWg::ObfParams& o, std::string* error)
{
    if (o.Jc > 0 && o.Jmax < o.Jmin) return (*error = "Jmin must not exceed Jmax"), false;
    const OrvoWg::Range r[4] = {o.H1, o.H2, o.H3, o.H4};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (r[a].lo <= r[b].hi && r[b].lo <= r[a].hi)
                return (*error = "H1..H4 ranges must not overlap"), false;
    return true;
}

struct Parser
{
    ServerConfig* out;
    std::string* error;
    enum
    {
        None,
        Interface,
        Peer
    } section = None;
    bool havePrivateKey = false;

    bool fail(int line, const std::string& why)
    {
        *error = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    bool prefixes(const std::string& value, std::vector<IpPrefix>* list)
    {
        for (const std::string& item : splitList(value)) {
            IpPrefix p;
            if (!parseIpPrefix(item, &p)) return false;
            list->push_back(p);
        }
        return true;
    }

    bool interfaceKey(const std::string& key, const std::string& value)
    {
        uint64_t n = 0;
        if (key == "privatekey") return havePrivateKey = parseKey(value, &out->privateKey);
        if (key == "address") return prefixes(value, &out->addresses);
        if (key == "listenport")
            return parseUnsigned(value, 65535, &n) && (out->listenPort = uint16_t(n), true);
        if (key == "mtu") return parseUnsigned(value, 65535, &n) && n >= 576 && (out->mtu = int(n), true);
        bool known = false;
        return applyObfKey(key, value, &out->obf, &known);
    }

    bool peerKey(const std::string& key, const std::string& value)
    {
        PeerConfig& p = out->peers.back();
        uint64_t n = 0;
        if (key == "publickey") return (p.publicKeyText = value, parseKey(value, &p.publicKey));
        if (key == "presharedkey") return parseKey(value, &p.presharedKey);
        if (key == "allowedips") return prefixes(value, &p.allowedIps);
        if (key == "persistentkeepalive")
            return value == "off" ||
                   (parseUnsigned(value, 65535, &n) && (p.persistentKeepalive = uint32_t(n), true));
        return true; // Endpoint and the like: a server learns endpoints from its peers.
    }

    bool line(int number, const std::string& raw)
    {
        const std::string text = trim(raw.substr(0, raw.find('#')));
        if (text.empty()) return true;
        if (text.front() == '[') {
            const std::string name = lower(text);
            if (name == "[interface]")
                section = Interface;
            else if (name == "[peer]") {
                section = Peer;
                out->peers.emplace_back();
            } else
                return fail(number, "unknown section " + text);
            return true;
        }
        const auto eq = text.find('=');
        if (eq == std::string::npos || section == None)
            return fail(number, "expected Key = Value in a section");
        const std::string key = lower(trim(text.substr(0, eq))), value = trim(text.substr(eq + 1));
        const bool ok = section == Interface ? interfaceKey(key, value) : peerKey(key, value);
        return ok || fail(number, "bad value for " + trim(text.substr(0, eq)));
    }
};

bool parseParams(const std::string& params, OrvoWg::ObfParams* obf, std::string* error)
{
    std::stringstream in(params);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        const std::string text = trim(raw);
        const auto eq = text.find('=');
        if (text.empty() || text[0] == '#' || eq == std::string::npos) continue;
        bool known = false;
        if (!applyObfKey(lower(trim(text.substr(0, eq))), trim(text.substr(eq + 1)), obf, &known)) {
            *error = "params line " + std::to_string(number) + ": bad value";
            return false;
        }
    }
    return true;
}

bool checkPeers(const ServerConfig& c, std::string* error)
{
    for (size_t i = 0; i < c.peers.size(); ++i) {
        if (c.peers[i].publicKeyText.empty()) return (*error = "a [Peer] has no PublicKey"), false;
        for (size_t j = 0; j < i; ++j)
            if (c.peers[j].publicKey == c.peers[i].publicKey)
                return (*error = "peer " + c.peers[i].publicKeyText + " is listed twice"), false;
    }
    return true;
}

} // namespace

bool IpPrefix::contains(const uint8_t* a, size_t len) const
{
    if (len != length) return false;
    const int whole = bits / 8, rest = bits % 8;
    if (std::memcmp(a, address.data(), size_t(whole)) != 0) return false;
    if (rest == 0) return true;
    const uint8_t mask = uint8_t(0xff << (8 - rest));
    return (a[whole] & mask) == (address[size_t(whole)] & mask);
}

IpPrefix IpPrefix::network() const
{
    IpPrefix n = *this;
    for (size_t i = 0; i < length; ++i) {
        const int keep = std::clamp(bits - int(i) * 8, 0, 8);
        n.address[i] &= uint8_t(0xff00 >> keep);
    }
    return n;
}

bool parseIpPrefix(const std::string& text, IpPrefix* out)
{
    const auto slash = text.find('/');
    uint8_t bytes[16] = {};
    const size_t len = OrvoPlatform::parseIpAddress(trim(text.substr(0, slash)), bytes);
    if (len == 0) return false;
    uint64_t bits = len * 8;
    if (slash != std::string::npos && !parseUnsigned(trim(text.substr(slash + 1)), len * 8, &bits))
        return false;
    *out = IpPrefix();
    std::memcpy(out->address.data(), bytes, len);
    out->length = len;
    out->bits = int(bits);
    return true;
}

bool parseServerConfig(const std::string& conf, const std::string& params, ServerConfig* out,
                       std::string* error)
{
    *out = ServerConfig();
    if (!parseParams(params, &out->obf, error)) return false;
    Parser p{out, error};
    std::stringstream in(conf);
    int number = 0;
    for (std::string raw; std::getline(in, raw);)
        if (!p.line(++number, raw)) return false;
    if (!p.havePrivateKey) return (*error = "[Interface] has no PrivateKey"), false;
    return checkObf(out->obf, error) && checkPeers(*out, error);
}

bool readServerConfig(const std::string& path, ServerConfig* out, std::string* error)
{
    auto slurp = [](const std::filesystem::path& p, std::string* text) {
        std::ifstream f(p, std::ios::binary);
        if (!f) return false;
        std::stringstream s;
        s << f.rdbuf();
        *text = s.str();
        return true;
    };
    std::string conf, params;
    if (!slurp(path, &conf)) return (*error = "cannot read " + path), false;
    const std::filesystem::path paramsPath = std::filesystem::path(path).parent_path() / "params";
    std::error_code ec;
    if (std::filesystem::exists(paramsPath, ec) && !slurp(paramsPath, &params))
        return (*error = "cannot read " + paramsPath.string()), false;
    return parseServerConfig(conf, params, out, error);
}

std::string interfaceNameOf(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".conf") == 0) name.resize(name.size() - 5);
    return name;
}

bool sameObfuscation(const OrvoWg::ObfParams& a, const OrvoWg::ObfParams& b)
{
    auto same = [](OrvoWg::Range x, OrvoWg::Range y) { return x.lo == y.lo && x.hi == y.hi; };
    return same(a.H1, b.H1) && same(a.H2, b.H2) && same(a.H3, b.H3) && same(a.H4, b.H4) && a.Jc == b.Jc &&
           a.Jmin == b.Jmin && a.Jmax == b.Jmax && a.S1 == b.S1 && a.S2 == b.S2 && a.S3 == b.S3 &&
           a.S4 == b.S4 && a.I1 == b.I1 && a.I2 == b.I2 && a.I3 == b.I3 && a.I4 == b.I4 && a.I5 == b.I5;
}

} // namespace OrvoOwg
