#include "tests/service/wg/engine-pair.h"

#include "service/wg/engine/orvo-crypto.h"

namespace OrvoTest {

void RecordingDelegate::sendDatagram(const uint8_t* data, size_t len)
{
    outbox.append(QByteArray(reinterpret_cast<const char*>(data), int(len)));
}

void RecordingDelegate::deliverPacket(const uint8_t* data, size_t len)
{
    delivered.append(QByteArray(reinterpret_cast<const char*>(data), int(len)));
    if (onDeliver) onDeliver(delivered.last());
}

void RecordingDelegate::handshakeComplete(bool initiator)
{
    completions.append(initiator);
}
void RecordingDelegate::handshakeFailed(const char* reason)
{
    failures.append(QString::fromUtf8(reason));
}

EnginePair::EnginePair()
{
    OrvoCrypto::randomBytes(keyA.data(), 32);
    OrvoCrypto::randomBytes(keyB.data(), 32);
    OrvoCrypto::randomBytes(psk.data(), 32);
    OrvoCrypto::x25519PublicKey(pubA.data(), keyA.data());
    OrvoCrypto::x25519PublicKey(pubB.data(), keyB.data());
    a.clock = [this] { return now; };
    b.clock = [this] { return now; };
    a.logCallback = [this](const char* line) { logA.append(QString::fromUtf8(line)); };
    b.logCallback = [this](const char* line) { logB.append(QString::fromUtf8(line)); };
}

bool EnginePair::configure(const OrvoWg::ObfParams& obf, uint32_t keepaliveA, uint32_t keepaliveB)
{
    OrvoWg::EngineConfig ca{keyA, pubB, psk, keepaliveA, obf};
    OrvoWg::EngineConfig cb{keyB, pubA, psk, keepaliveB, obf};
    a.configure(ca);
    b.configure(cb);
    return da.failures.isEmpty() && db.failures.isEmpty();
}

void EnginePair::deliver(OrvoWg::Engine& to, const QByteArray& datagram)
{
    to.receiveDatagram(reinterpret_cast<const uint8_t*>(datagram.constData()), size_t(datagram.size()));
}

int EnginePair::pump()
{
    int moved = 0;
    while (!da.outbox.isEmpty() || !db.outbox.isEmpty()) {
        const QList<QByteArray> fromA = std::exchange(da.outbox, {});
        const QList<QByteArray> fromB = std::exchange(db.outbox, {});
        for (const QByteArray& d : fromA)
            deliver(b, d);
        for (const QByteArray& d : fromB)
            deliver(a, d);
        moved += int(fromA.size() + fromB.size());
    }
    return moved;
}

bool EnginePair::connect()
{
    a.startHandshake();
    pump();
    const QByteArray p = ipv4Packet(20);
    a.sendPacket(reinterpret_cast<const uint8_t*>(p.constData()), size_t(p.size()));
    pump();
    b.sendPacket(reinterpret_cast<const uint8_t*>(p.constData()), size_t(p.size()));
    pump();
    return a.hasSession() && b.hasSession();
}

// An IPv4 header whose total length field is right, then `payload` bytes.
QByteArray ipv4Packet(int payload, uint8_t fill)
{
    QByteArray p(20 + payload, char(fill));
    const int total = p.size();
    p[0] = char(0x45);
    p[1] = 0;
    p[2] = char(total >> 8);
    p[3] = char(total & 0xff);
    return p;
}

} // namespace OrvoTest
