#include "service/wg/engine/obf-chain.h"

#include "service/wg/engine/obf-elements.h"

#include <climits>

namespace OrvoWg {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Base-10 text to integer as strtol does it, clamped to the 32-bit range.
long long decimal(const std::string& s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > INT_MAX + 1LL) v = INT_MAX + 1LL;
    }
    v = negative ? -v : v;
    return v > INT_MAX ? INT_MAX : v;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::unique_ptr<ObfChain::Element> fail(std::string* error, const std::string& text)
{
    *error = text;
    return nullptr;
}

// r, rc and rd: a length from 0 up to the longest chain.
std::unique_ptr<ObfChain::Element> randomElement(const std::string& name, const std::string& arg,
                                                 std::string* error)
{
    const long long n = decimal(arg);
    if (n < 0) return fail(error, name + ": negative length");
    if (n > static_cast<long long>(ObfChain::kMaxChainBytes))
        return fail(error, name + ": length above 65535");
    if (name == "rc") return std::make_unique<RandCharObf>(size_t(n));
    if (name == "rd") return std::make_unique<RandDigitObf>(size_t(n));
    return std::make_unique<RandObf>(size_t(n));
}

std::unique_ptr<ObfChain::Element> buildElement(const std::string& name, const std::string& arg,
                                                std::string* error)
{
    if (name == "b") return ObfChain::parseHex(arg, error);
    if (name == "t") return std::make_unique<TimestampObf>();
    if (name == "r" || name == "rc" || name == "rd") return randomElement(name, arg, error);
    if (name == "d") return std::make_unique<DataObf>();
    if (name == "ds") return std::make_unique<DataStringObf>();
    if (name == "dz") {
        const long long n = decimal(arg);
        if (n < 0 || n > 8) return fail(error, "dz: length must be 0..8");
        return std::make_unique<DataSizeObf>(size_t(n));
    }
    return fail(error, "unknown tag <" + name + ">");
}

// Name and argument of one tag's content: two runs of non-blank characters.
void splitTag(const std::string& content, std::string* name, std::string* arg)
{
    size_t i = 0;
    auto run = [&](std::string* out) {
        while (i < content.size() && isSpace(content[i]))
            ++i;
        const size_t start = i;
        while (i < content.size() && !isSpace(content[i]))
            ++i;
        *out = content.substr(start, i - start);
    };
    run(name);
    run(arg);
}

} // namespace

std::unique_ptr<ObfChain::Element> ObfChain::parseHex(const std::string& argument, std::string* error)
{
    std::string s = argument;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
    if (s.empty()) return fail(error, "b: empty argument");
    if (s.size() % 2) return fail(error, "b: odd amount of symbols");
    std::vector<uint8_t> bytes(s.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return fail(error, "b: invalid hex");
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return std::make_unique<BytesObf>(std::move(bytes));
}

std::unique_ptr<ObfChain> ObfChain::parse(const std::string& text, std::string* error)
{
    auto chain = std::make_unique<ObfChain>();
    std::string lastError;
    for (size_t pos = text.find('<'); pos != std::string::npos; pos = text.find('<', pos)) {
        const size_t close = text.find('>', pos + 1);
        if (close == std::string::npos) {
            lastError = "missing enclosing >";
            break;
        }
        std::string name, arg, why;
        splitTag(text.substr(pos + 1, close - pos - 1), &name, &arg);
        if (auto element = buildElement(name, arg, &why))
            chain->elements.push_back(std::move(element));
        else
            lastError = why;
        pos = close + 1;
    }
    if (!chain->elements.empty() && chain->size(0) > kMaxChainBytes) {
        chain->elements.clear();
        lastError = "chain longer than 65535 bytes";
    }
    if (chain->elements.empty()) {
        if (error && !lastError.empty()) *error = lastError;
        return nullptr;
    }
    chain->source = text;
    return chain;
}

uint64_t ObfChain::size(size_t payloadLen) const
{
    uint64_t total = 0;
    for (const auto& e : elements)
        total += e->size(payloadLen);
    return total;
}

void ObfChain::write(uint8_t* out, const uint8_t* payload, size_t payloadLen) const
{
    for (const auto& e : elements) {
        e->write(out, payload, payloadLen);
        out += e->size(payloadLen);
    }
}

} // namespace OrvoWg
