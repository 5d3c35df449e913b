// See backtrace(3), dladdr(3), signal-safety(7).
#include "platform/emergency-record.h"

#include <cstdint>
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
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

void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0) return;
        data += written;
        length -= static_cast<size_t>(written);
    }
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
    Dl_info info = {};
    if (::dladdr(reinterpret_cast<void*>(&writeEmergencyRecord), &info) != 0) moduleBase = info.dli_fbase;
    // The first backtrace() loads the unwinder; do it now, not while failing.
    void* frames[kFrames];
    ::backtrace(frames, kFrames);
}

void writeEmergencyRecord(const char* tag)
{
    if (recordPath[0] == '\0') return;
    const int fd = ::open(recordPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[160];
    size_t length = 0;
    put(line, sizeof line, length, "===== ");
    put(line, sizeof line, length, tag);
    put(line, sizeof line, length, " =====\nexe-base ");
    putHex(line, sizeof line, length, moduleBase);
    put(line, sizeof line, length, "\n");
    writeAll(fd, line, length);
    void* frames[kFrames];
    const int count = ::backtrace(frames, kFrames);
    for (int i = 0; i < count; ++i) {
        length = 0;
        put(line, sizeof line, length, "  #");
        putNumber(line, sizeof line, length, static_cast<unsigned>(i));
        put(line, sizeof line, length, " ");
        putHex(line, sizeof line, length, frames[i]);
        put(line, sizeof line, length, "\n");
        writeAll(fd, line, length);
    }
    ::close(fd);
}

} // namespace OrvoPlatform
