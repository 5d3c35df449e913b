// Two engines wired back to back with one injected clock: a client (a) and
// the server it talks to (b). Datagrams wait in each side's outbox until the
// test delivers them, so it can drop, repeat or alter them.
#pragma once

#include "service/wg/engine/engine.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace OrvoTest {

class RecordingDelegate : public OrvoWg::Engine::Delegate
{
public:
    void sendDatagram(const uint8_t* data, size_t len) override;
    void deliverPacket(const uint8_t* data, size_t len) override;
    void handshakeComplete(bool initiator) override;
    void handshakeFailed(const char* reason) override;

    // Called from deliverPacket, outside the engine mutex, so it may call back in.
    std::function<void(const QByteArray&)> onDeliver;

    QList<QByteArray> outbox;
    QList<QByteArray> delivered;
    QList<bool> completions;
    QStringList failures;
};

struct EnginePair
{
    EnginePair();

    // Configures both sides with the same obfuscation; false when either side rejected it.
    bool configure(const OrvoWg::ObfParams& obf = {}, uint32_t keepaliveA = 0, uint32_t keepaliveB = 0);
    // Delivers every waiting datagram both ways until nothing is left; returns how many moved.
    int pump();
    // Handshake from a, then one packet each way so both sides hold a current session.
    bool connect();

    static void deliver(OrvoWg::Engine& to, const QByteArray& datagram);

    uint64_t now = 1000;
    OrvoWg::Key keyA{}, keyB{}, pubA{}, pubB{}, psk{};
    RecordingDelegate da, db;
    OrvoWg::Engine a{&da}, b{&db};
    QStringList logA, logB;
};

QByteArray ipv4Packet(int payload, uint8_t fill = 0x5a);

} // namespace OrvoTest
