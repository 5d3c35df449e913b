#include "common/crash-handler.h"

#include "platform/crash-signals.h"
#include "platform/paths.h"

#include <QFile>

#include <atomic>
#include <cstring>

using OrvoPlatform::CrashSignals;

namespace {

enum : int
{
    Idle,
    Writing,
    Written
};
std::atomic<int> crashState{Idle};

// Filled before any crash can happen, so the filter never allocates.
char crashTag[128];
char crashFolder[4096];
char crashPath[4096];

// A fixed-size line that cuts what does not fit, as the record's line limits ask.
class Line
{
public:
    explicit Line(int limit) : limit(qMin(limit, 512)) {}
    Line& str(const char* s)
    {
        while (*s && used < limit)
            text[used++] = *s++;
        return *this;
    }
    Line& dec(unsigned value, int width)
    {
        char digits[12];
        int n = 0;
        do
            digits[n++] = char('0' + value % 10);
        while ((value /= 10) != 0);
        while (n < width)
            digits[n++] = '0';
        while (n > 0 && used < limit)
            text[used++] = digits[--n];
        return *this;
    }
    // Hexadecimal; `width` 0 means no padding.
    Line& hex(quint64 value, int width, bool upper)
    {
        const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char digits[16];
        int n = 0;
        do
            digits[n++] = set[value & 0xf];
        while ((value >>= 4) != 0);
        while (n < width)
            digits[n++] = '0';
        while (n > 0 && used < limit)
            text[used++] = digits[--n];
        return *this;
    }
    void writeTo(int fd)
    {
        text[used++] = '\r';
        text[used++] = '\n';
        CrashSignals::writeAll(fd, text, used);
    }

private:
    char text[512 + 2];
    int limit;
    int used = 0;
};

// Limits count the line end; two bytes of each are kept back for it.
void writeCrashHexLine(int fd, const char* name, quint64 value)
{
    Line(79 - 2).str(name).str(" 0x").hex(value, 16, false).writeTo(fd);
}

void writeHeader(int fd)
{
    const OrvoPlatform::CrashTime t = CrashSignals::localTime();
    Line line(255 - 2);
    line.str("===== crash (").str(crashTag).str(") ").dec(t.year, 4).str("-").dec(t.month, 2);
    line.str("-").dec(t.day, 2).str(" ").dec(t.hour, 2).str(":").dec(t.minute, 2).str(":").dec(t.second, 2);
    line.str(" =====").writeTo(fd);
}

void writeFrames(int fd)
{
    const char* name = nullptr;
    quintptr start = 0;
    void* frames[32];
    if (!CrashSignals::symbolFor(reinterpret_cast<const void*>(&crashExceptionFilter), &name, &start)) {
        Line(79 - 2).str("SymInitialize failed; raw frames:").writeTo(fd);
        const int n = CrashSignals::captureFrames(frames, 16);
        for (int i = 0; i < n; ++i)
            writeCrashHexLine(fd, "  frame", quint64(quintptr(frames[i])));
        return;
    }
    const int n = CrashSignals::captureFrames(frames, 32);
    for (int i = 0; i < n; ++i) {
        const quintptr pc = quintptr(frames[i]);
        if (CrashSignals::symbolFor(frames[i], &name, &start)) {
            Line line(511 - 2);
            line.str("  #").dec(unsigned(i), 2).str(" ").str(name).str("+0x").hex(pc - start, 0, false);
            line.str(" (").hex(pc, 16, true).str(")").writeTo(fd);
        } else {
            Line(127 - 2).str("  #").dec(unsigned(i), 2).str(" ").hex(pc, 16, true).writeTo(fd);
        }
    }
}

void copyInto(char* buffer, size_t size, const QByteArray& bytes)
{
    const size_t n = qMin(size - 1, size_t(bytes.size()));
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

} // namespace

void installCrashHandler(const QString& tag)
{
    const QString folder = OrvoPlatform::programDataDir();
    copyInto(crashTag, sizeof crashTag, tag.toUtf8());
    copyInto(crashFolder, sizeof crashFolder, QFile::encodeName(folder));
    copyInto(crashPath, sizeof crashPath, QFile::encodeName(folder + QStringLiteral("/service-crash.log")));
    CrashSignals::install(&crashExceptionFilter);
}

int crashExceptionFilter(const OrvoPlatform::CrashInfo* info)
{
    int expected = Idle;
    if (!crashState.compare_exchange_strong(expected, Writing)) {
        // Another thread writes the record: let it finish before this one ends the process.
        for (int waited = 0; crashState.load() != Written && waited < 10000; waited += 5)
            CrashSignals::pause(5);
        return 0;
    }
    CrashSignals::makeFolders(crashFolder);
    const int fd = crashPath[0] ? CrashSignals::openAppend(crashPath) : -1;
    if (fd >= 0) {
        writeHeader(fd);
        writeCrashHexLine(fd, "exception-code", info ? info->code : 0);
        writeCrashHexLine(fd, "exception-address", info ? info->address : 0);
        writeFrames(fd);
        writeCrashHexLine(fd, "exe-base",
                          CrashSignals::moduleBase(reinterpret_cast<const void*>(&crashExceptionFilter)));
        Line(79 - 2).str("===== end =====").writeTo(fd);
        CrashSignals::syncAndClose(fd);
    }
    crashState.store(Written);
    return 0;
}
