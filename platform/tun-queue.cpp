// TUNSETIFF / TUNSETOFFLOAD / TUNSETVNETHDRSZ (tuntap.rst), SIOCSIFMTU,
// SIOCSIFFLAGS, SIOCSIFADDR, SIOCSIFNETMASK (netdevice(7)).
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

// <linux/virtio_net.h> does not compile as C++ (a member named "class"), so
// VnetHeader carries its own copy of the layout and constants.

namespace {

void fillName(ifreq* ifr, const std::string& name)
{
    std::memset(ifr, 0, sizeof *ifr);
    std::strncpy(ifr->ifr_name, name.c_str(), IFNAMSIZ - 1);
}

sockaddr_in v4(uint32_t hostOrder)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(hostOrder);
    return in;
}

} // namespace

TunQueue::~TunQueue()
{
    close();
}

int TunQueue::open(const std::string& name)
{
    const int f = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (f < 0) return errno;
    ifreq ifr;
    fillName(&ifr, name);
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI | IFF_VNET_HDR;
    int hdr = sizeof(VnetHeader);
    const unsigned offload = TUN_F_CSUM | TUN_F_TSO4 | TUN_F_TSO_ECN;
    if (::ioctl(f, TUNSETIFF, &ifr) != 0 || ::ioctl(f, TUNSETVNETHDRSZ, &hdr) != 0 ||
        ::ioctl(f, TUNSETOFFLOAD, offload) != 0) {
        const int e = errno;
        ::close(f);
        return e;
    }
    fd = f;
    ifName = ifr.ifr_name;
    ifIndex = ::if_nametoindex(ifName.c_str());
    return 0;
}

void TunQueue::close()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int TunQueue::ifreqCall(unsigned long request, void* ifr)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return errno;
    const int rc = ::ioctl(s, request, ifr) == 0 ? 0 : errno;
    ::close(s);
    return rc;
}

int TunQueue::setMtu(int mtu)
{
    ifreq ifr;
    fillName(&ifr, ifName);
    ifr.ifr_mtu = mtu;
    return ifreqCall(SIOCSIFMTU, &ifr);
}

int TunQueue::setUp()
{
    ifreq ifr;
    fillName(&ifr, ifName);
    if (const int rc = ifreqCall(SIOCGIFFLAGS, &ifr)) return rc;
    ifr.ifr_flags |= IFF_UP;
    return ifreqCall(SIOCSIFFLAGS, &ifr);
}

int TunQueue::setAddressV4(uint32_t address, uint32_t mask)
{
    ifreq ifr;
    fillName(&ifr, ifName);
    const sockaddr_in a = v4(address);
    std::memcpy(&ifr.ifr_addr, &a, sizeof a);
    if (const int rc = ifreqCall(SIOCSIFADDR, &ifr)) return rc;
    const sockaddr_in m = v4(mask);
    std::memcpy(&ifr.ifr_netmask, &m, sizeof m);
    return ifreqCall(SIOCSIFNETMASK, &ifr);
}

long TunQueue::read(void* buffer, size_t capacity)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, capacity);
    } while (n < 0 && errno == EINTR);
    return n >= 0 ? long(n) : -long(errno);
}

long TunQueue::write(const void* packet, size_t length)
{
    ssize_t n;
    do {
        n = ::write(fd, packet, length);
    } while (n < 0 && errno == EINTR);
    return n >= 0 ? long(n) : -long(errno);
}

} // namespace OrvoPlatform
