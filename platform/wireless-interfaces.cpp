// nl80211 (include/uapi/linux/nl80211.h) through the generic netlink
// controller (genetlink, CTRL_CMD_GETFAMILY): NL80211_CMD_GET_INTERFACE dumps
// each wireless interface with its SSID while it is connected.
#include "platform/wireless-interfaces.h"

#include "platform/error-codes.h"
#include "platform/netlink-links.h"
#include "platform/win32-error.h"

#include <QMutex>
#include <QMutexLocker>

#include <libmnl/libmnl.h>
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace OrvoPlatform {

namespace {

// While a list is installed here, WirelessInterfaces::list() answers from it instead of asking the
// kernel. An installed empty list means no interfaces, which is not the same as nothing installed.
struct Model
{
    QMutex mutex;
    std::optional<QList<WirelessInterface>> interfaces;
};

Model& model()
{
    static Model m;
    return m;
}

using Visitor = std::function<void(const nlmsghdr*)>;

// libmnl takes a plain function and a void pointer, so the visitor travels through `data`.
// MNL_CB_OK lets mnl_cb_run() go on to the next message.
int messageCallback(const nlmsghdr* nlh, void* data)
{
    (*static_cast<const Visitor*>(data))(nlh);
    return MNL_CB_OK;
}

// One generic netlink socket for the length of a query.
class GenericSocket
{
public:
    // Also closes a socket that opened but failed to bind.
    ~GenericSocket()
    {
        if (socket) mnl_socket_close(socket);
    }
    int open();
    int query(nlmsghdr* request, const Visitor& visit);

private:
    mnl_socket* socket = nullptr;
    unsigned portId = 0;
    // Raised before each request, so mnl_cb_run() can tell the replies to this query from those to
    // an earlier one.
    unsigned sequence = unsigned(::time(nullptr));
};

int GenericSocket::open()
{
    socket = mnl_socket_open2(NETLINK_GENERIC, SOCK_CLOEXEC);
    if (!socket) return win32FromErrno(errno);
    if (mnl_socket_bind(socket, 0, MNL_SOCKET_AUTOPID) < 0) return win32FromErrno(errno);
    // Known only after the bind, where the kernel picks the id; query() needs it to check that
    // replies are meant for this socket.
    portId = mnl_socket_get_portid(socket);
    return OrvoError::Success;
}

// Blocks until the kernel marks the end of its answer, so the request must carry NLM_F_ACK or
// NLM_F_DUMP. Without either, the loop would wait for another message after a single reply.
// `visit` runs only during this call.
int GenericSocket::query(nlmsghdr* request, const Visitor& visit)
{
    request->nlmsg_seq = ++sequence;
    if (mnl_socket_sendto(socket, request, request->nlmsg_len) < 0) return win32FromErrno(errno);
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE * 4);
    for (;;) {
        const ssize_t n = mnl_socket_recvfrom(socket, buffer.data(), buffer.size());
        if (n < 0) return win32FromErrno(errno);
        // One datagram may hold several messages. MNL_CB_STOP comes from the end of a dump or an
        // acknowledgement, MNL_CB_ERROR from an error reply or a failed check with errno set; any
        // other result means more is to be read.
        const int rc = mnl_cb_run(buffer.data(), size_t(n), sequence, portId, messageCallback,
                                  const_cast<Visitor*>(&visit));
        if (rc == MNL_CB_ERROR) return win32FromErrno(errno);
        if (rc == MNL_CB_STOP) return OrvoError::Success;
    }
}

// The message is built inside `buf`, so the buffer must outlive the returned pointer. Attributes
// are put after this call, as each one is appended at the current end and lengthens the message.
nlmsghdr* genericRequest(char* buf, quint16 family, quint8 command, quint16 flags)
{
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = family;
    nlh->nlmsg_flags = NLM_F_REQUEST | flags;
    auto* genl = static_cast<genlmsghdr*>(mnl_nlmsg_put_extra_header(nlh, sizeof(genlmsghdr)));
    genl->cmd = command;
    genl->version = 1;
    return nlh;
}

using AttributeVisit = std::function<void(const nlattr*)>;

int attributeCallback(const nlattr* attr, void* data)
{
    (*static_cast<const AttributeVisit*>(data))(attr);
    return MNL_CB_OK;
}

void forEachAttribute(const nlmsghdr* nlh, const AttributeVisit& visit)
{
    // Attributes start after the generic netlink header, hence the offset.
    mnl_attr_parse(nlh, sizeof(genlmsghdr), attributeCallback, const_cast<AttributeVisit*>(&visit));
}

// The nl80211 family id; 1168 when the kernel has no wireless stack.
int nl80211Family(GenericSocket& s, quint16* family)
{
    char buf[MNL_SOCKET_BUFFER_SIZE];
    nlmsghdr* nlh = genericRequest(buf, GENL_ID_CTRL, CTRL_CMD_GETFAMILY, NLM_F_ACK);
    mnl_attr_put_strz(nlh, CTRL_ATTR_FAMILY_NAME, NL80211_GENL_NAME);
    *family = 0;
    // An unknown family comes back as ENOENT, which win32FromErrno() turns into NotFound, the same
    // result as a reply without an id.
    const int rc = s.query(nlh, [&](const nlmsghdr* m) {
        forEachAttribute(m, [&](const nlattr* a) {
            if (mnl_attr_get_type(a) == CTRL_ATTR_FAMILY_ID) *family = mnl_attr_get_u16(a);
        });
    });
    if (rc) return rc;
    return *family ? OrvoError::Success : OrvoError::NotFound;
}

// Attributes the kernel leaves out keep the defaults of WirelessInterface.
WirelessInterface parseInterface(const nlmsghdr* nlh)
{
    WirelessInterface w;
    forEachAttribute(nlh, [&](const nlattr* a) {
        switch (mnl_attr_get_type(a)) {
        case NL80211_ATTR_IFINDEX:
            w.index = mnl_attr_get_u32(a);
            break;
        case NL80211_ATTR_IFNAME:
            w.name = QString::fromUtf8(mnl_attr_get_str(a));
            break;
        case NL80211_ATTR_SSID:
            // An SSID is raw bytes with no terminator and may contain zeros, so its length is
            // taken from the attribute; the interface name is a terminated string.
            w.ssid = QByteArray(static_cast<const char*>(mnl_attr_get_payload(a)),
                                qsizetype(mnl_attr_get_payload_len(a)));
            break;
        }
    });
    // The kernel reports an SSID only while the interface is associated.
    w.connected = !w.ssid.isEmpty();
    return w;
}

int listNl80211(QList<WirelessInterface>* out)
{
    GenericSocket s;
    if (const int rc = s.open()) return rc;
    quint16 family = 0;
    const int rc = nl80211Family(s, &family);
    // A kernel without nl80211 is not a failure: the caller gets an empty list and success.
    if (rc == OrvoError::NotFound) {
        out->clear();
        return OrvoError::Success;
    }
    if (rc) return rc;
    char buf[MNL_SOCKET_BUFFER_SIZE];
    nlmsghdr* nlh = genericRequest(buf, family, NL80211_CMD_GET_INTERFACE, NLM_F_DUMP);
    // Collected aside, so a dump that fails halfway leaves `out` as it was.
    QList<WirelessInterface> found;
    const int dumped = s.query(nlh, [&](const nlmsghdr* m) {
        if (m->nlmsg_type == family) found.append(parseInterface(m));
    });
    if (dumped == 0) *out = found;
    return dumped;
}

} // namespace

Result WirelessInterfaces::list(QList<WirelessInterface>* out)
{
    // Copied under the lock and used after it, so the mutex is not held during the netlink queries
    // below.
    std::optional<QList<WirelessInterface>> installed;
    {
        QMutexLocker lock(&model().mutex);
        installed = model().interfaces;
    }
    if (!installed) return listNl80211(out);
    for (WirelessInterface& w : *installed) {
        LinkInfo link;
        // Index 0 stands for "look it up by name". Only the copy is filled in, so the lookup is
        // repeated on each call and follows an interface that is created later; if none is found,
        // the index stays 0.
        if (w.index == 0 && NetlinkLinks::findByName(w.name, &link) == 0) w.index = link.index;
    }
    *out = *installed;
    return OrvoError::Success;
}

void WirelessInterfaces::installModel(const QList<WirelessInterface>& interfaces)
{
    QMutexLocker lock(&model().mutex);
    // Replaces any earlier list whole; a list() call that already took its copy finishes with the
    // old one.
    model().interfaces = interfaces;
}

void WirelessInterfaces::removeModel()
{
    QMutexLocker lock(&model().mutex);
    // Back to asking the kernel, which installing an empty list would not do.
    model().interfaces.reset();
}

} // namespace OrvoPlatform
