// The least of charon's control protocol (VICI, see the strongSwan vici
// README) that the dial needs: a connection to the private instance's socket,
// event registration, and the events' top-level entries. Commands go through
// swanctl; this client only listens.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>

namespace OrvoPlatform {

class StrongswanVici
{
public:
    // The top level of one message: its key-value entries and the names of its sections.
    struct Message
    {
        QHash<QByteArray, QByteArray> values;
        QList<QByteArray> sections;
    };

    StrongswanVici() = default;
    ~StrongswanVici();
    StrongswanVici(const StrongswanVici&) = delete;
    StrongswanVici& operator=(const StrongswanVici&) = delete;

    // Connects to the socket at `path`: 0, or the Win32 code of the failure.
    Result connect(const QString& path);
    // Registers for the event `name` and waits up to 5 s for the confirmation.
    Result registerEvent(const QByteArray& name);
    // Blocks until the next event; false when the connection ended or shutdown() was called.
    bool nextEvent(QByteArray* name, Message* message);
    // Any thread: ends a blocked nextEvent.
    void shutdown();
    void close();

    // Packet and message parsing, for tests.
    static bool parseMessage(const QByteArray& body, Message* message);
    static QByteArray namedPacket(quint8 type, const QByteArray& name);

private:
    bool readPacket(QByteArray* packet);
    bool readExactly(char* data, qsizetype size);
    bool writeAll(const QByteArray& bytes);

    std::atomic<int> fd{-1};
};

} // namespace OrvoPlatform
