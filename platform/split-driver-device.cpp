/*
 * Answers the driver's control codes from process-wide state instead of a kernel driver. control()
 * checks a record and stores it through applyLocked(); if that succeeds, enforceLocked() passes
 * the new state to SplitTunnelComponent. A device object has to be opened before it can send
 * codes, and one handle at a time is allowed. The stored state belongs to the loaded driver, not
 * to the handle, so it outlives close() and is dropped by setLoaded(false).
 */
#include "platform/split-driver-device.h"

#include "platform/error-codes.h"
#include "platform/netlink-links.h"
#include "platform/split-tunnel-component.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace OrvoPlatform {

namespace {

// Guards all the variables below. It is taken before the component's own mutex, because the
// component is called with this one held; taking them the other way round could deadlock.
QMutex deviceMutex;
SplitDriverDevice::State driver;
// Whether some SplitDriverDevice holds the handle; each object's `isOpen` tells whether it is the
// one.
bool handleOpen = false;
// The failure set by setFailure(): one code at a time, with error 0 meaning none.
quint32 failingCode = 0;
int failingError = 0;

// A zero-terminated UTF-16 text filling at most `units` - 1 of `units`.
bool readText(const char16_t* units, int count, QString* text)
{
    int n = 0;
    while (n < count && units[n] != 0)
        ++n;
    // Empty text is refused, and so is text without a terminator. With 260 units, 259 characters
    // and a zero pass, while 260 characters leave n == count and fail.
    if (n == 0 || n == count) return false;
    *text = QString::fromUtf16(units, n);
    return true;
}

// The size must match exactly, so a shorter or longer record is refused. Copying the bytes also
// frees the caller from aligning `input` for Record.
template <typename Record> bool readRecord(const void* input, quint32 size, Record* out)
{
    if (!input || size != sizeof(Record)) return false;
    std::memcpy(out, input, sizeof(Record));
    return true;
}

// Only the size counts; a pointer passed along with size 0 does no harm.
bool noInput(const void*, quint32 size)
{
    return size == 0;
}

constexpr int kNotSupported = 50; // ERROR_NOT_SUPPORTED

// Checks one record and stores it. Every check comes before the change, so a refused code leaves
// the state as it was. The default action, the bypass record and the clearing codes are accepted
// even where rules cannot be.
int applyLocked(quint32 code, const void* input, quint32 size) // deviceMutex held
{
    using namespace SplitIoctl;
    // Without a unified cgroup hierarchy nothing can be routed by application.
    if ((code == AddAppRule || code == AddNameRule || code == AddPid) && !SplitTunnelComponent::available())
        return kNotSupported;
    switch (code) {
    case AddAppRule: {
        SplitAppRuleRecord r;
        QString path;
        if (!readRecord(input, size, &r) || !readText(r.path, 260, &path) ||
            (r.action != 0 && r.action != 1) || r.reserved != 0)
            return OrvoError::InvalidParameter;
        // Rules are appended as they come, so a repeated path gives a second entry.
        driver.appRules.append({path, r.action});
        return 0;
    }
    case SetDefaultAction: {
        int32_t action = 0;
        if (!readRecord(input, size, &action) || (action != 0 && action != 1))
            return OrvoError::InvalidParameter;
        driver.defaultAction = action;
        return 0;
    }
    case SetBypassConfig: {
        SplitBypassRecord r;
        // The mode must be 1 or 2, and the address and LUID must be set; the IPv6 bytes may be
        // zero, as an interface need not have such an address.
        if (!readRecord(input, size, &r) || (r.mode != 1 && r.mode != 2) || r.ipv4 == 0 || r.luid == 0)
            return OrvoError::InvalidParameter;
        driver.bypass = r;
        // Until this is set, rulesLocked() gives empty rules, whatever else was sent.
        driver.bypassSet = true;
        return 0;
    }
    case AddPid: {
        uint32_t pid = 0;
        if (!readRecord(input, size, &pid) || pid == 0) return OrvoError::InvalidParameter;
        driver.pids.append(pid);
        return 0;
    }
    case AddNameRule: {
        SplitNameRuleRecord r;
        QString name;
        if (!readRecord(input, size, &r) || !readText(r.name, 64, &name)) return OrvoError::InvalidParameter;
        driver.nameRules.append(name);
        return 0;
    }
    case ClearRules:
        // Each clearing code empties its own list and leaves the other two and the bypass record
        // alone.
        if (!noInput(input, size)) return OrvoError::InvalidParameter;
        driver.appRules.clear();
        return 0;
    case ClearPids:
        if (!noInput(input, size)) return OrvoError::InvalidParameter;
        driver.pids.clear();
        return 0;
    case ClearNameRules:
        if (!noInput(input, size)) return OrvoError::InvalidParameter;
        driver.nameRules.clear();
        return 0;
    default:
        return OrvoError::InvalidFunction;
    }
}

// What the driver holds, in force: the applications whose rule differs from
// the default action, the name rules, and in exclude mode the listed processes.
SplitRules rulesLocked()
{
    SplitRules rules;
    // Rules may arrive before the bypass record; they are stored but not put in force until it is
    // there.
    if (!driver.loaded || !driver.bypassSet) return rules;
    rules.mode = int(driver.bypass.mode);
    NetlinkLinks::luidToIndex(driver.bypass.luid, &rules.physicalIfIndex);
    // A default never set (-1) counts as 0, permit.
    const int defaultAction = driver.defaultAction < 0 ? 0 : driver.defaultAction;
    // A rule that equals the default changes nothing. With default 0 the rules with action 1 are
    // passed on; with default 1 those with action 0 are.
    for (const SplitDriverDevice::AppRule& r : driver.appRules)
        if (r.action != defaultAction) rules.paths << r.path;
    rules.names = driver.nameRules;
    // In include mode the listed processes are the ones outside the tunnel:
    // outside the cgroup already.
    if (rules.mode == 1) rules.pids = driver.pids;
    return rules;
}

// Runs after applyLocked() accepted the code, so for AddPid `input` is known to hold four bytes.
void enforceLocked(quint32 code, const void* input)
{
    SplitTunnelComponent& component = SplitTunnelComponent::instance();
    // With exclude mode already in force, one more process is added directly, which spares the
    // scan of all processes that a full apply makes.
    if (code == SplitIoctl::AddPid && component.isActive() && driver.bypass.mode == 1) {
        uint32_t pid = 0;
        std::memcpy(&pid, input, sizeof pid);
        component.addProcess(pid);
        return;
    }
    component.apply(rulesLocked());
}

} // namespace

Result SplitDriverDevice::open(const QString& path)
{
    QMutexLocker lock(&deviceMutex);
    // An unloaded driver has no device, so the right path fails in the same way as a wrong one.
    if (!driver.loaded || path != QLatin1String(kDevicePath)) return OrvoError::FileNotFound;
    if (handleOpen) return OrvoError::SharingViolation;
    // Marks both the process-wide handle and this object as its holder.
    handleOpen = isOpen = true;
    return 0;
}

Result SplitDriverDevice::control(quint32 code, const void* input, quint32 inputSize, void*, quint32)
{
    QMutexLocker lock(&deviceMutex);
    // The order matters: a closed handle is reported before a failure set by setFailure(), and
    // that failure comes before the record is looked at, so it changes no state.
    if (!isOpen) return OrvoError::InvalidHandle;
    if (code == failingCode && failingError != 0) return failingError;
    const int rc = applyLocked(code, input, inputSize);
    if (rc == 0) {
        // Refused codes do not get here, so `calls` lists what was accepted.
        driver.calls.append(code);
        enforceLocked(code, input);
    }
    return rc;
}

void SplitDriverDevice::close()
{
    QMutexLocker lock(&deviceMutex);
    // An object whose open() was refused is closed by its destructor too; the check keeps it from
    // giving up another object's handle.
    if (isOpen) handleOpen = false;
    isOpen = false;
}

void SplitDriverDevice::setLoaded(bool loaded)
{
    QMutexLocker lock(&deviceMutex);
    // Unloading resets everything, the list of calls included. Loading a driver that is already
    // loaded keeps its rules.
    if (!loaded) driver = State();
    driver.loaded = loaded;
    // Empty rules make the component take its cgroup, nftables table and routes down.
    if (!loaded && SplitTunnelComponent::instance().isActive()) SplitTunnelComponent::instance().apply({});
}

SplitDriverDevice::State SplitDriverDevice::state()
{
    // The copy is made under the lock, so the caller sees one consistent moment.
    QMutexLocker lock(&deviceMutex);
    return driver;
}

void SplitDriverDevice::setFailure(quint32 code, int error)
{
    QMutexLocker lock(&deviceMutex);
    failingCode = code;
    failingError = error;
}

Result queryDosDevice(const QString& drive, QString* target)
{
    // "c:" matches as well; for another drive `target` is left untouched.
    if (drive.compare(QLatin1String("C:"), Qt::CaseInsensitive) != 0) return OrvoError::FileNotFound;
    *target = QStringLiteral("\\Device\\HarddiskVolume1");
    return 0;
}

} // namespace OrvoPlatform
