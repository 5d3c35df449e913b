// See unix(7) and the vici protocol description shipped with strongSwan.
#include "platform/strongswan-vici.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// The first byte of a packet, after its length. This client sends EventRegister and acts on
// EventConfirm and Event.
enum PacketType : quint8
{
    CmdRequest = 0,
    CmdResponse = 1,
    CmdUnknown = 2,
    EventRegister = 3,
    EventUnregister = 4,
    EventConfirm = 5,
    EventUnknown = 6,
    Event = 7,
};

// The byte that opens each element of a message body; it decides which length-prefixed fields
// follow.
enum Element : quint8
{
    SectionStart = 1,
    SectionEnd = 2,
    KeyValue = 3,
    ListStart = 4,
    ListItem = 5,
    ListEnd = 6,
};

// Checked before the buffer is sized, so a bad length field cannot ask for up to 4 GiB.
constexpr qsizetype kMaxPacket = 512 * 1024;

// Reads a length-prefixed field at `pos`: one byte (names) or two (values).
bool take(const QByteArray& b, qsizetype* pos, int lengthBytes, QByteArray* out)
{
    // Bounds are checked twice, for the length and then for the bytes it announces. After a false
    // return *pos may already stand past the length, so callers give up on the packet.
    if (*pos + lengthBytes > b.size()) return false;
    const qsizetype n = lengthBytes == 1 ? quint8(b.at(*pos)) : qFromBigEndian<quint16>(b.constData() + *pos);
    *pos += lengthBytes;
    if (*pos + n > b.size()) return false;
    *out = b.mid(*pos, n);
    *pos += n;
    return true;
}

} // namespace

StrongswanVici::~StrongswanVici()
{
    close();
}

Result StrongswanVici::connect(const QString& path)
{
    // A second connect drops the earlier socket instead of leaking its descriptor.
    close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // With >= one byte of the zeroed sun_path stays free as the terminating NUL: of 108 bytes on
    // Linux, a path may use 107.
    if (name.size() >= qsizetype(sizeof addr.sun_path)) return OrvoError::InvalidParameter;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return win32FromErrno(errno);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved first, because close() may overwrite errno.
        const int err = errno;
        ::close(s);
        return win32FromErrno(err);
    }
    fd = s;
    return OrvoError::Success;
}

// Layout: a four-byte big-endian length that does not count itself, the type, the name's length,
// the name. Type 3 with "log" gives 00 00 00 05 03 03 6c 6f 67.
QByteArray StrongswanVici::namedPacket(quint8 type, const QByteArray& name)
{
    QByteArray body;
    body += char(type);
    body += char(quint8(name.size()));
    body += name;
    QByteArray packet(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), packet.data());
    return packet + body;
}

bool StrongswanVici::writeAll(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a socket whose peer has gone would raise SIGPIPE and by
        // default end the process. A short send is continued from `done`.
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool StrongswanVici::readExactly(char* data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, data + done, size_t(size - done), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed or shutdown() was called; a receive timeout arrives here as
        // -1. Each ends the read, even with part of the data in.
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool StrongswanVici::readPacket(QByteArray* packet)
{
    char head[4];
    if (fd < 0 || !readExactly(head, 4)) return false;
    const quint32 size = qFromBigEndian<quint32>(head);
    // Refusing size 0 is what lets the callers read the type with at(0) unchecked.
    if (size == 0 || size > kMaxPacket) return false;
    packet->resize(size);
    return readExactly(packet->data(), size);
}

Result StrongswanVici::registerEvent(const QByteArray& name)
{
    if (fd < 0) return OrvoError::InvalidParameter;
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    QByteArray reply;
    const bool answered = writeAll(namedPacket(EventRegister, name)) && readPacket(&reply);
    // The limit belongs to the socket, not to this call. Left in place, it would make nextEvent
    // return false after five quiet seconds.
    timeval unlimited{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &unlimited, sizeof unlimited);
    if (!answered) return OrvoError::Timeout;
    return quint8(reply.at(0)) == EventConfirm ? OrvoError::Success : OrvoError::NotFound;
}

bool StrongswanVici::parseMessage(const QByteArray& b, Message* message)
{
    *message = Message{};
    int depth = 0;
    for (qsizetype pos = 0; pos < b.size();) {
        const quint8 element = quint8(b.at(pos++));
        QByteArray name, value;
        switch (element) {
        case SectionStart:
            if (!take(b, &pos, 1, &name)) return false;
            // Only sections opened at depth 0 are listed; the counter rises for nested ones too,
            // so that their ends match.
            if (depth++ == 0) message->sections << name;
            break;
        case SectionEnd:
            if (--depth < 0) return false;
            break;
        case KeyValue:
            if (!take(b, &pos, 1, &name) || !take(b, &pos, 2, &value)) return false;
            // Nested entries are read past, not stored. If a key repeats at the top level, the
            // later value replaces the earlier.
            if (depth == 0) message->values.insert(name, value);
            break;
        case ListStart:
            // List names and items are taken only to move `pos` to the next element; their content
            // is dropped.
            if (!take(b, &pos, 1, &name)) return false;
            break;
        case ListItem:
            if (!take(b, &pos, 2, &value)) return false;
            break;
        case ListEnd:
            break;
        default:
            return false;
        }
    }
    // A body that ends inside an open section is refused.
    return depth == 0;
}

bool StrongswanVici::nextEvent(QByteArray* name, Message* message)
{
    QByteArray packet;
    while (readPacket(&packet)) {
        // Position 0 holds the type; take() then moves `pos` over the event's name to the start of
        // the message body.
        qsizetype pos = 1;
        // Packets of another type and events that do not parse are skipped; only a failed read
        // ends the loop.
        if (quint8(packet.at(0)) != Event || !take(packet, &pos, 1, name)) continue;
        if (parseMessage(packet.mid(pos), message)) return true;
    }
    return false;
}

void StrongswanVici::shutdown()
{
    const int s = fd.load();
    // Wakes a blocked recv but leaves the descriptor open, so its number cannot be reused under
    // the reader. close() releases it.
    if (s >= 0) ::shutdown(s, SHUT_RDWR);
}

void StrongswanVici::close()
{
    // The exchange lets one caller alone obtain the descriptor, so a repeated close does nothing.
    const int s = fd.exchange(-1);
    if (s >= 0) ::close(s);
}

} // namespace OrvoPlatform
