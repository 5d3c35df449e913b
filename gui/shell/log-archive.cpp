#include "gui/shell/log-archive.h"

#include <QtEndian>

#include <array>

namespace {

constexpr quint32 kLocalHeader = 0x04034B50;
constexpr quint32 kCentralHeader = 0x02014B50;
constexpr quint32 kEndRecord = 0x06054B50;
constexpr quint16 kVersionNeeded = 10;
constexpr quint16 kVersionMadeBy = 20; // 2.0, MS-DOS host

void put16(QByteArray* out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out->append(bytes, 2);
}

void put32(QByteArray* out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out->append(bytes, 4);
}

struct Entry
{
    QByteArray name;
    QByteArray data;
    quint32 crc = 0;
    quint32 offset = 0;
};

// Version needed, flags, method, time, date, CRC, both sizes, name length,
// extra length: the run both headers share.
void putCommon(QByteArray* out, const Entry& entry, quint16 time, quint16 date)
{
    put16(out, kVersionNeeded);
    put16(out, 0);
    put16(out, 0); // stored
    put16(out, time);
    put16(out, date);
    put32(out, entry.crc);
    put32(out, static_cast<quint32>(entry.data.size()));
    put32(out, static_cast<quint32>(entry.data.size()));
    put16(out, static_cast<quint16>(entry.name.size()));
    put16(out, 0);
}

void putCentral(QByteArray* out, const Entry& entry, quint16 time, quint16 date)
{
    put32(out, kCentralHeader);
    put16(out, kVersionMadeBy);
    putCommon(out, entry, time, date);
    put16(out, 0); // comment length
    put16(out, 0); // disk number start
    put16(out, 0); // internal attributes
    put32(out, 0); // external attributes
    put32(out, entry.offset);
    out->append(entry.name);
}

std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

} // namespace

quint16 dosTime(const QTime& time)
{
    return static_cast<quint16>(time.hour() * 2048 + time.minute() * 32 + time.second() / 2);
}

quint16 dosDate(const QDate& date)
{
    return static_cast<quint16>((date.year() - 1980) * 512 + date.month() * 32 + date.day());
}

quint32 zipCrc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ static_cast<uchar>(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray logsZip(const QString& appText, const QString& tunnelText, const QDateTime& at)
{
    const quint16 time = dosTime(at.time());
    const quint16 date = dosDate(at.date());
    Entry entries[] = {{"app.log", appText.toUtf8()}, {"tunnel.log", tunnelText.toUtf8()}};
    QByteArray archive;
    QByteArray central;
    for (Entry& entry : entries) {
        entry.offset = static_cast<quint32>(archive.size());
        entry.crc = zipCrc32(entry.data);
        put32(&archive, kLocalHeader);
        putCommon(&archive, entry, time, date);
        archive.append(entry.name).append(entry.data);
        putCentral(&central, entry, time, date);
    }
    const auto centralOffset = static_cast<quint32>(archive.size());
    archive.append(central);
    put32(&archive, kEndRecord);
    put16(&archive, 0); // this disk
    put16(&archive, 0); // disk of the central directory
    put16(&archive, 2);
    put16(&archive, 2);
    put32(&archive, static_cast<quint32>(central.size()));
    put32(&archive, centralOffset);
    put16(&archive, 0); // comment length
    return archive;
}
