// See signal-safety(7); the file and stack calls are the crash handler's.
#include "platform/emergency-record.h"

#include "platform/crash-signals.h"

#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace OrvoPlatform {

namespace {

constexpr size_t kPathBuffer = 260;
constexpr size_t kFolderLimit = 228;
constexpr int kFrames = 16;

char recordPath[kPathBuffer] = {};
const void* moduleBase = nullptr;

// Appends `text` to `line` at `length`, keeping room for the terminator.
void put(char* line, size_t size, size_t& length, const char* text)
{
    while (*text && length + 1 < size)
        line[length++] = *text++;
}

void putHex(char* line, size_t size, size_t& length, const void* value)
{
    char digits[19] = "0x";
    auto bits = reinterpret_cast<uintptr_t>(value);
    for (int i = 17; i >= 2; --i, bits >>= 4)
        digits[i] = "0123456789ABCDEF"[bits & 0xF];
    digits[18] = '\0';
    put(line, size, length, digits);
}

void putNumber(char* line, size_t size, size_t& length, unsigned value)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n > 0 && length + 1 < size)
        line[length++] = digits[--n];
}

} // namespace

void prepareEmergencyRecord(const QByteArray& folder, const char* fileName)
{
    recordPath[0] = '\0';
    if (folder.isEmpty() || static_cast<size_t>(folder.size()) >= kFolderLimit) return;
    if (static_cast<size_t>(folder.size()) + 1 + std::strlen(fileName) >= kPathBuffer) return;
    std::memcpy(recordPath, folder.constData(), folder.size());
    recordPath[folder.size()] = '/';
    std::strcpy(recordPath + folder.size() + 1, fileName);
    moduleBase = reinterpret_cast<const void*>(
        CrashSignals::moduleBase(reinterpret_cast<const void*>(&writeEmergencyRecord)));
    // The first capture loads the unwinder; do it now, not while failing.
    void* frames[kFrames];
    CrashSignals::captureFrames(frames, kFrames);
}

void writeEmergencyRecord(const char* tag)
{
    if (recordPath[0] == '\0') return;
    const int fd = CrashSignals::openAppend(recordPath);
    if (fd < 0) return;
    char line[160];
    size_t length = 0;
    put(line, sizeof line, length, "===== ");
    put(line, sizeof line, length, tag);
    put(line, sizeof line, length, " =====\nexe-base ");
    putHex(line, sizeof line, length, moduleBase);
    put(line, sizeof line, length, "\n");
    CrashSignals::writeAll(fd, line, static_cast<int>(length));
    void* frames[kFrames];
    const int count = CrashSignals::captureFrames(frames, kFrames);
    for (int i = 0; i < count; ++i) {
        length = 0;
        put(line, sizeof line, length, "  #");
        putNumber(line, sizeof line, length, static_cast<unsigned>(i));
        put(line, sizeof line, length, " ");
        putHex(line, sizeof line, length, frames[i]);
        put(line, sizeof line, length, "\n");
        CrashSignals::writeAll(fd, line, static_cast<int>(length));
    }
    ::close(fd);
}

} // namespace OrvoPlatform
