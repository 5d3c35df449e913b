// The split-tunnel driver's device \\.\OrvoSplit: it checks the layout of
// every record it is sent, answers success or failure as the driver would,
// keeps what it was given for as long as the driver stays loaded
// (process-wide, like kernel state), and puts it in force through the
// split-tunnel component. Without a unified cgroup hierarchy it refuses
// every rule with 50 (ERROR_NOT_SUPPORTED). Results are Win32 codes (0 success).
#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace OrvoPlatform {

// CTL_CODE(0x22, function, METHOD_BUFFERED, FILE_ANY_ACCESS)
namespace SplitIoctl {
constexpr quint32 AddAppRule = 0x222004;       // 0x801, SplitAppRuleRecord
constexpr quint32 ClearRules = 0x222008;       // 0x802, no input
constexpr quint32 SetDefaultAction = 0x222010; // 0x804, int32 0 or 1
constexpr quint32 SetBypassConfig = 0x222014;  // 0x805, SplitBypassRecord
constexpr quint32 AddPid = 0x222018;           // 0x806, uint32
constexpr quint32 ClearPids = 0x22201c;        // 0x807, no input
constexpr quint32 AddNameRule = 0x222020;      // 0x808, SplitNameRuleRecord
constexpr quint32 ClearNameRules = 0x222024;   // 0x809, no input
} // namespace SplitIoctl

struct SplitAppRuleRecord
{
    char16_t path[260]; // zero-filled, so at most 259 units
    int32_t action;     // 1 block, 0 permit
    int32_t reserved;   // 0
};
static_assert(sizeof(SplitAppRuleRecord) == 528);

struct SplitNameRuleRecord
{
    char16_t name[64]; // executable file name, zero-filled, at most 63 units
};
static_assert(sizeof(SplitNameRuleRecord) == 128);

struct SplitBypassRecord
{
    uint32_t mode;    // 1 exclude, 2 include
    uint32_t ipv4;    // physical interface address, host byte order
    uint64_t luid;    // physical interface LUID
    uint8_t ipv6[16]; // physical interface IPv6 address or zeros
};
static_assert(sizeof(SplitBypassRecord) == 32);

class SplitDriverDevice
{
public:
    static constexpr const char* kDevicePath = "\\\\.\\OrvoSplit";

    struct AppRule
    {
        QString path;
        int action = 0;
        bool operator==(const AppRule&) const = default;
    };

    // What the driver holds; `calls` lists every accepted control code in order.
    struct State
    {
        bool loaded = false;
        int defaultAction = -1; // -1: never set
        QList<AppRule> appRules;
        QStringList nameRules;
        QList<quint32> pids;
        bool bypassSet = false;
        SplitBypassRecord bypass{};
        QList<quint32> calls;
    };

    SplitDriverDevice() = default;
    SplitDriverDevice(const SplitDriverDevice&) = delete;
    SplitDriverDevice& operator=(const SplitDriverDevice&) = delete;
    ~SplitDriverDevice() { close(); }

    // CreateFile on `path`: 0; 2 when the driver is not loaded or the path
    // names no device of it; 32 when another handle is open (no sharing).
    Result open(const QString& path);
    // DeviceIoControl: 0; 6 when not open; 1 for an unknown code; 87 when the
    // input is not the code's record or its fields are out of range.
    Result control(quint32 code, const void* input, quint32 inputSize, void* output, quint32 outputSize);
    void close();

    // The kernel service started or stopped; unloading forgets everything.
    static void setLoaded(bool loaded);
    static State state();
    // Test hook: `code` answers `error` (0 clears it).
    static void setFailure(quint32 code, int error);

private:
    bool isOpen = false;
};

// QueryDosDevice for a drive ("C:"): the device its files live on. This
// machine has one drive, C:, standing for the root file system; 2 otherwise.
Result queryDosDevice(const QString& drive, QString* target);

} // namespace OrvoPlatform
