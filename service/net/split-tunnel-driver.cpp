#include "service/net/split-tunnel-driver.h"

#include "platform/error-codes.h"
#include "platform/file-access.h"
#include "platform/models/service-manager.h"
#include "platform/netlink-addresses.h"
#include "platform/netlink-links.h"
#include "platform/paths.h"
#include "platform/process-snapshot.h"
#include "platform/split-driver-device.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstring>

using OrvoPlatform::SplitDriverDevice;
namespace Ioctl = OrvoPlatform::SplitIoctl;

namespace {

const QString kSvchost = QStringLiteral("C:\\Windows\\System32\\svchost.exe");

QString fileNameOf(const QString& entry)
{
    const qsizetype cut = qMax(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char('\\')));
    return entry.mid(cut + 1);
}

template <size_t N> void copyText(char16_t (&units)[N], const QString& text)
{
    std::memset(units, 0, sizeof units);
    std::memcpy(units, text.utf16(), size_t(qMin<qsizetype>(text.size(), N - 1)) * sizeof(char16_t));
}

quint32 v4Number(const OrvoPlatform::SocketAddress& a)
{
    return quint32(a.bytes[0]) << 24 | quint32(a.bytes[1]) << 16 | quint32(a.bytes[2]) << 8 | a.bytes[3];
}

// The machine's service control manager (the supervisor). A start that finds
// the driver running loads the model device in this process, as the kernel
// would have loaded the driver for every process to open.
class MachineServices : public SplitTunnelDriver::ServiceManager
{
public:
    int open() override { return scm.open(OrvoPlatform::ServiceManager::AllAccess); }
    int create(const QString& name, const Config& config) override
    {
        return scm.createService(toRecord(name, config));
    }
    int query(const QString& name, Config* config) override
    {
        OrvoPlatform::ServiceConfig record;
        const int rc = scm.queryConfig(name, &record);
        if (rc == 0)
            *config = {record.displayName, quint32(record.type), quint32(record.startType),
                       record.commandLine};
        return rc;
    }
    int change(const QString& name, const Config& config) override
    {
        OrvoPlatform::ServiceConfig record;
        if (const int rc = scm.queryConfig(name, &record)) return rc;
        const OrvoPlatform::ServiceConfig wanted = toRecord(name, config);
        record.displayName = wanted.displayName;
        record.type = wanted.type;
        record.startType = wanted.startType;
        record.commandLine = wanted.commandLine;
        return scm.changeConfig(name, record);
    }
    int start(const QString& name) override
    {
        const int rc = scm.startService(name);
        if (rc == 0 || rc == OrvoError::ServiceAlreadyRunning) SplitDriverDevice::setLoaded(true);
        return rc;
    }
    void close() override {}

private:
    static OrvoPlatform::ServiceConfig toRecord(const QString& name, const Config& config)
    {
        OrvoPlatform::ServiceConfig record;
        record.name = name;
        record.displayName = config.displayName;
        record.type = OrvoPlatform::ServiceType(config.type);
        record.startType = OrvoPlatform::StartType(config.startType);
        record.commandLine = config.imagePath; // a kernel driver's command line is its image path
        return record;
    }

    OrvoPlatform::ServiceManager scm;
};

} // namespace

const QStringList& SplitTunnelDriver::ownPrograms()
{
    static const QStringList names{"orvo-service.exe", "orvo-xrayhost.exe", "tun2socks.exe", "orvo-cli.exe",
                                   "orvo-gui.exe"};
    return names;
}

void SplitTunnelDriver::logLine(const QString& line) const
{
    if (log) log(line);
}

QString normalizeAppPath(const QString& path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    // Drive and share paths are absolute already (and a share keeps its "//").
    const bool absoluteAlready = drive.match(slashed).hasMatch() || slashed.startsWith(QLatin1String("//"));
    const QString absolute = absoluteAlready ? slashed : QFileInfo(slashed).absoluteFilePath();
    QString device;
    if (absolute.size() >= 2 && absolute[1] == QLatin1Char(':') &&
        OrvoPlatform::queryDosDevice(absolute.left(2), &device) == 0) {
        QString rest = absolute.mid(2);
        rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return device + rest;
    }
    return absolute;
}

bool SplitTunnelDriver::control(quint32 code, const void* input, quint32 inputSize, void* output,
                                quint32 outputSize)
{
    SplitDriverDevice device;
    if (const int rc = device.open(QString::fromLatin1(SplitDriverDevice::kDevicePath))) {
        lastError = rc;
        logLine(QStringLiteral("cannot open device (error %1)").arg(rc));
        return false;
    }
    lastError = device.control(code, input, inputSize, output, outputSize);
    return lastError == 0;
}

void SplitTunnelDriver::clearLists()
{
    control(Ioctl::ClearRules, nullptr, 0);
    control(Ioctl::ClearNameRules, nullptr, 0);
    control(Ioctl::ClearPids, nullptr, 0);
}

bool SplitTunnelDriver::ensureInstalled(QString* error)
{
    if (installed) return true;
    const QString folder = driverFolder.isEmpty() ? OrvoPlatform::applicationDir() : driverFolder;
    const QString file = QDir::fromNativeSeparators(folder) + QLatin1Char('/') + QLatin1String(kDriverFile);
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!QFileInfo::exists(file)) return fail(QStringLiteral("orvo-split.sys not found next to the service"));
    QString weak;
    if (OrvoPlatform::FileAccess::replaceableByOthers(file, &weak))
        return fail(
            QStringLiteral("orvo-split.sys not registered: %1 can be changed by other users").arg(weak));
    if (!services) services = std::make_shared<MachineServices>();
    if (const int rc = services->open())
        return fail(QStringLiteral("OpenSCManager failed (error %1)").arg(rc));
    const ServiceManager::Config config{QString::fromLatin1(kDisplayName), 1, 3, file};
    const QString name = QString::fromLatin1(kServiceName);
    int rc = services->create(name, config);
    const bool created = rc == 0;
    bool updated = false;
    if (rc == OrvoError::ServiceExists) {
        ServiceManager::Config existing;
        rc = services->query(name, &existing);
        if (rc == 0 && existing.imagePath != file) {
            rc = services->change(name, config);
            updated = rc == 0;
        }
    }
    if (rc != 0) {
        services->close();
        return fail(QStringLiteral("register/start driver service failed (error %1)").arg(rc));
    }
    rc = services->start(name);
    services->close();
    if (rc != 0 && rc != OrvoError::ServiceAlreadyRunning)
        return fail(
            QStringLiteral("StartService(ORVO-Split) failed (error %1) — test signing enabled?").arg(rc));
    installed = true;
    if (updated) logLine(QStringLiteral("split-tunnel driver registration updated to %1").arg(file));
    logLine(created ? QStringLiteral("split-tunnel driver registered and started")
                    : QStringLiteral("split-tunnel driver started"));
    return true;
}

bool SplitTunnelDriver::sendAppRules(const QStringList& copy, int action, int* accepted)
{
    for (const QString& entry : copy) {
        const QString path = normalizeAppPath(entry);
        if (path.size() >= 260) {
            logLine(QStringLiteral("skip (path too long): %1").arg(path));
            continue;
        }
        OrvoPlatform::SplitAppRuleRecord record{};
        copyText(record.path, path);
        record.action = action;
        if (control(Ioctl::AddAppRule, &record, sizeof record)) {
            ++*accepted;
            logLine(QStringLiteral("split rule (%1): %2").arg(action == 1 ? "block" : "permit", path));
        } else {
            logLine(QStringLiteral("rule FAILED for %1 (error %2)").arg(path, QString::number(lastError)));
        }
    }
    return *accepted > 0;
}

bool SplitTunnelDriver::applyRules(int mode, const QStringList& apps, quint32 physicalIfIndex, QString* error)
{
    if (mode == 0 || apps.isEmpty()) {
        // Rules a crashed tunnel left in a loaded driver must not outlive it;
        // without a loaded driver there is nothing to clear.
        SplitDriverDevice probe;
        if (probe.open(QString::fromLatin1(SplitDriverDevice::kDevicePath)) == 0) {
            probe.close();
            clearLists();
        }
        return true;
    }
    if (!ensureInstalled(error)) return false;
    clearLists();
    QStringList copy = apps;
    const bool include = mode == 2;
    if (include) copy.prepend(kSvchost);
    const int32_t defaultAction = include ? 1 : 0;
    if (!control(Ioctl::SetDefaultAction, &defaultAction, sizeof defaultAction)) {
        if (error) *error = QStringLiteral("SET_DEFAULT_ACTION failed (error %1)").arg(lastError);
        return false;
    }
    int accepted = 0;
    if (!sendAppRules(copy, include ? 0 : 1, &accepted)) {
        control(Ioctl::ClearRules, nullptr, 0);
        if (error) *error = QStringLiteral("no split rules applied");
        return false;
    }
    logLine(QStringLiteral("split tunnel active: mode %1, %2/%3 rules")
                .arg(include ? "include" : "exclude")
                .arg(accepted)
                .arg(copy.size()));
    if (!configureBypass(mode, copy, physicalIfIndex))
        logLine(
            QStringLiteral("warning: bypass plane inactive — excluded apps stay block-based (7b semantics)"));
    return true;
}

void SplitTunnelDriver::clear()
{
    control(Ioctl::ClearRules, nullptr, 0);
    logLine(QStringLiteral("split tunnel cleared"));
}

int SplitTunnelDriver::sendNameRules(const QStringList& names)
{
    control(Ioctl::ClearNameRules, nullptr, 0);
    int accepted = 0;
    for (const QString& name : names) {
        if (name.size() >= 64) {
            logLine(QStringLiteral("skip name rule (too long): %1").arg(name));
            continue;
        }
        OrvoPlatform::SplitNameRuleRecord record{};
        copyText(record.name, name);
        if (control(Ioctl::AddNameRule, &record, sizeof record)) ++accepted;
    }
    return accepted;
}

bool SplitTunnelDriver::selectProcesses(int mode, const QStringList& matchList,
                                        QList<quint32>* selected) const
{
    QList<OrvoPlatform::ProcessEntry> processes;
    if (OrvoPlatform::ProcessSnapshot::take(&processes) != 0) return false;
    QSet<QString> own;
    for (const QString& p : ownPrograms())
        own.insert(p.toLower());
    const QSet<QString> matches(matchList.begin(), matchList.end());
    const quint32 self = OrvoPlatform::ProcessSnapshot::currentProcessId();
    for (const auto& p : processes) {
        const QString exe = p.exeName.toLower();
        const QString image =
            QDir::fromNativeSeparators(OrvoPlatform::ProcessSnapshot::imagePath(p.pid)).toLower();
        bool matched = matches.contains(exe) || (!image.isEmpty() && matches.contains(image));
        for (qsizetype i = 0; !matched && !image.isEmpty() && i < matchList.size(); ++i)
            matched = image.endsWith(QLatin1Char('/') + matchList[i]);
        const bool pick = mode == 2 ? !matched && !own.contains(exe) : matched;
        if (pick && p.pid != self) *selected << p.pid;
    }
    return true;
}

bool SplitTunnelDriver::readPhysical(quint32 physicalIfIndex, OrvoPlatform::SplitBypassRecord* record) const
{
    using namespace OrvoPlatform;
    QList<UnicastAddressRow> rows;
    if (const int rc = NetlinkAddresses::list(FamilyV4, &rows)) {
        logLine(QStringLiteral("bypass: GetAdaptersAddresses failed (error %1)").arg(rc));
        return false;
    }
    for (const auto& r : rows)
        if (r.interfaceIndex == physicalIfIndex && record->ipv4 == 0) record->ipv4 = v4Number(r.address);
    NetLuid luid = 0;
    if (record->ipv4 != 0) NetlinkLinks::indexToLuid(physicalIfIndex, &luid);
    record->luid = luid;
    if (NetlinkAddresses::list(FamilyV6, &rows) == 0) {
        for (const auto& r : rows) {
            if (r.interfaceIndex != physicalIfIndex ||
                (r.address.bytes[0] == 0xFE && r.address.bytes[1] == 0x80))
                continue;
            std::memcpy(record->ipv6, r.address.bytes.data(), 16);
            break;
        }
    }
    if (record->ipv4 == 0 || record->luid == 0) {
        logLine(QStringLiteral("bypass: physical interface has no IPv4 address"));
        return false;
    }
    return true;
}

bool SplitTunnelDriver::configureBypass(int mode, const QStringList& apps, quint32 physicalIfIndex)
{
    using namespace OrvoPlatform;
    if (physicalIfIndex == 0) {
        logLine(QStringLiteral("bypass: no physical interface captured — skipped"));
        return false;
    }
    SplitBypassRecord record{};
    record.mode = mode == 1 ? 1 : 2;
    if (!readPhysical(physicalIfIndex, &record)) return false;
    QStringList names, matchList;
    for (const QString& entry : apps) {
        const QString name = fileNameOf(entry);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
        matchList << QString(entry).replace(QLatin1Char('\\'), QLatin1Char('/')).toLower() << name.toLower();
    }
    if (mode == 2)
        for (const QString& own : ownPrograms())
            if (!names.contains(own, Qt::CaseInsensitive)) names << own;
    const int namesAccepted = sendNameRules(names);
    if (!control(Ioctl::SetBypassConfig, &record, sizeof record)) {
        logLine(QStringLiteral("bypass: SET_BYPASS_CONFIG failed (error %1)").arg(lastError));
        return false;
    }
    QList<quint32> pids;
    if (!selectProcesses(mode, matchList, &pids)) {
        logLine(QStringLiteral("bypass: CreateToolhelp32Snapshot failed"));
        return false;
    }
    pids = pids.mid(0, kMaxPids);
    control(Ioctl::ClearPids, nullptr, 0);
    int pidsAccepted = 0;
    for (quint32 pid : pids)
        if (control(Ioctl::AddPid, &pid, sizeof pid)) ++pidsAccepted;
    logLine(QStringLiteral(
                "bypass plane: mode %1, physical %2 (luid %3), %4/%5 pids, %6/%7 name rules (dynamic 22)")
                .arg(mode == 1 ? "exclude" : "include")
                .arg(record.ipv4, 0, 16)
                .arg(record.luid)
                .arg(pidsAccepted)
                .arg(pids.size())
                .arg(namesAccepted)
                .arg(names.size()));
    return namesAccepted == names.size();
}
