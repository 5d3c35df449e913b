// TUNSETIFF, TUNSETVNETHDRSZ, TUNSETOFFLOAD (tuntap.rst); SIOCSIFMTU, SIOCSIFFLAGS, SIOCSIFADDR,
// SIOCSIFNETMASK (netdevice(7)); IPv6 addresses through SIOCSIFADDR with struct in6_ifreq (ipv6(7)).
#include "platform/packet-tun.h"

#include "platform/tun-queue.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// struct in6_ifreq of <linux/ipv6.h>, which clashes with <netinet/in.h>.
struct In6Ifreq
{
    in6_addr address;
    uint32_t prefixLength;
    int ifIndex;
};
// The ioctl reads this struct as raw bytes, so it must match the kernel's layout: 16 address bytes
// and two 4-byte fields make 24.
static_assert(sizeof(In6Ifreq) == 24);

// Zeroing first and copying at most IFNAMSIZ - 1 bytes keeps the name NUL-terminated, which
// strncpy alone does not do for a long one.
void fillName(ifreq* ifr, const std::string& name)
{
    std::memset(ifr, 0, sizeof *ifr);
    std::strncpy(ifr->ifr_name, name.c_str(), IFNAMSIZ - 1);
}

// Interface ioctls go through a socket of the family, not the device descriptor, so one is opened
// just for the call. Returns 0 or an errno.
int ioctlOn(int family, unsigned long request, void* arg)
{
    const int s = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return errno;
    // errno is read before close(), which may overwrite it.
    const int rc = ::ioctl(s, request, arg) == 0 ? 0 : errno;
    ::close(s);
    return rc;
}

sockaddr_in v4(const uint8_t* bytes)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    std::memcpy(&in.sin_addr, bytes, 4);
    return in;
}

// Must run straight after the system call, while errno still belongs to it.
long byteResult(ssize_t n)
{
    return n >= 0 ? long(n) : -long(errno);
}

} // namespace

PacketTun::~PacketTun()
{
    close();
}

int PacketTun::open(const std::string& name, bool offloads)
{
    // IFNAMSIZ is 16 and counts the NUL: 15 characters pass, 16 are refused rather than cut short.
    if (name.empty() || name.size() >= IFNAMSIZ) return EINVAL;
    // The device goes with its descriptor, so a refused offload can start again plain.
    if (offloads && openDevice(name, true) == 0) return 0;
    return openDevice(name, false);
}

// The fields are set only once the ioctls have succeeded; on failure the descriptor is closed and
// the object stays as it was.
int PacketTun::openDevice(const std::string& name, bool offloads)
{
    const int f = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (f < 0) return errno;
    ifreq ifr;
    fillName(&ifr, name);
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI | (offloads ? IFF_VNET_HDR : 0);
    int header = sizeof(VnetHeader);
    const unsigned features = TUN_F_CSUM | TUN_F_TSO4 | TUN_F_TSO6 | TUN_F_TSO_ECN;
    // TUNSETIFF comes first because the other two act on the attached device. The header size goes
    // by pointer, the offload bits by value.
    if (::ioctl(f, TUNSETIFF, &ifr) != 0 || (offloads && (::ioctl(f, TUNSETVNETHDRSZ, &header) != 0 ||
                                                          ::ioctl(f, TUNSETOFFLOAD, features) != 0))) {
        const int e = errno;
        ::close(f);
        return e;
    }
    fd = f;
    vnet = offloads;
    // The kernel writes back the name it used, so a pattern like "tun%d" may return as "tun0";
    // later calls go by that name.
    ifName = ifr.ifr_name;
    return 0;
}

void PacketTun::close()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
    vnet = false;
}

int PacketTun::setMtu(int mtu)
{
    ifreq ifr;
    fillName(&ifr, ifName);
    ifr.ifr_mtu = mtu;
    return ioctlOn(AF_INET, SIOCSIFMTU, &ifr);
}

int PacketTun::setUp()
{
    ifreq ifr;
    fillName(&ifr, ifName);
    // SIOCSIFFLAGS writes the flags as a set, so the current ones are read first; IFF_UP alone
    // would clear the others.
    if (const int rc = ioctlOn(AF_INET, SIOCGIFFLAGS, &ifr)) return rc;
    ifr.ifr_flags |= IFF_UP;
    return ioctlOn(AF_INET, SIOCSIFFLAGS, &ifr);
}

int PacketTun::addAddress(const uint8_t* address, size_t length, int prefix)
{
    if (length == 16) {
        In6Ifreq r{};
        std::memcpy(&r.address, address, 16);
        r.prefixLength = uint32_t(prefix);
        r.ifIndex = int(::if_nametoindex(ifName.c_str()));
        if (r.ifIndex == 0) return errno;
        return ioctlOn(AF_INET6, SIOCSIFADDR, &r);
    }
    if (length != 4 || prefix < 0 || prefix > 32) return EINVAL;
    ifreq ifr;
    fillName(&ifr, ifName);
    const sockaddr_in a = v4(address);
    std::memcpy(&ifr.ifr_addr, &a, sizeof a);
    // The address goes first: the netmask request changes an address the interface already has.
    if (const int rc = ioctlOn(AF_INET, SIOCSIFADDR, &ifr)) return rc;
    // Shifting 32 bits by 32 is undefined, so prefix 0 is handled apart. Prefix 24 shifts by 8,
    // giving 0xffffff00, or 255.255.255.0.
    const uint32_t mask = prefix == 0 ? 0 : htonl(~uint32_t(0) << (32 - prefix));
    const sockaddr_in m = v4(reinterpret_cast<const uint8_t*>(&mask));
    // ifr_netmask shares its storage with ifr_addr, so this overwrites the address while the
    // interface name stays.
    std::memcpy(&ifr.ifr_netmask, &m, sizeof m);
    return ioctlOn(AF_INET, SIOCSIFNETMASK, &ifr);
}

long PacketTun::read(void* buffer, size_t capacity)
{
    ssize_t n;
    do {
        // Only an interrupted call is repeated; EAGAIN leaves the loop, so an empty queue does not
        // spin.
        n = ::read(fd, buffer, capacity);
    } while (n < 0 && errno == EINTR);
    return byteResult(n);
}

long PacketTun::write(const void* packet, size_t length)
{
    ssize_t n;
    do {
        n = ::write(fd, packet, length);
    } while (n < 0 && errno == EINTR);
    return byteResult(n);
}

} // namespace OrvoPlatform
