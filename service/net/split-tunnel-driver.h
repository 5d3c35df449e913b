// Client of the split-tunnel driver: registers and starts its kernel service
// and sends it, through eight buffered control codes, a default action and
// one rule per application (the rule plane) and the bypass plane (the
// physical interface, executable names, process ids). Only the success of
// each call is relied on.
#pragma once

#include "platform/split-driver-device.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class SplitTunnelDriver
{
public:
    // What registering the driver needs of the service control manager.
    class ServiceManager
    {
    public:
        struct Config
        {
            QString displayName;
            quint32 type = 1;      // SERVICE_KERNEL_DRIVER
            quint32 startType = 3; // SERVICE_DEMAND_START
            QString imagePath;
        };
        virtual ~ServiceManager() = default;
        // OpenSCManager with full access: 0 or the Win32 error.
        virtual int open() = 0;
        // CreateService: 0; 1073 when the name is taken.
        virtual int create(const QString& name, const Config& config) = 0;
        // QueryServiceConfig / ChangeServiceConfig of an existing service.
        virtual int query(const QString& name, Config* config) = 0;
        virtual int change(const QString& name, const Config& config) = 0;
        // StartService: 0; 1056 when it already runs.
        virtual int start(const QString& name) = 0;
        virtual void close() = 0;
    };

    static constexpr const char* kServiceName = "ORVO-Split";
    static constexpr const char* kDisplayName = "ORVO Split Tunnel";
    static constexpr const char* kDriverFile = "orvo-split.sys";
    static constexpr int kMaxPids = 512;

    // Registers the driver service when needed (or brings an existing
    // registration to this driver file) and starts it; true when it runs.
    // The driver file and its folders must not be writable by other users.
    bool ensureInstalled(QString* error = nullptr);
    // Mode 0 off, 1 the apps bypass the tunnel, 2 only the apps use it.
    // Every call first clears the driver's rule, name and process lists.
    bool applyRules(int mode, const QStringList& apps, quint32 physicalIfIndex, QString* error = nullptr);
    // Removes all application rules.
    void clear();
    // The bypass plane; called by applyRules only.
    bool configureBypass(int mode, const QStringList& apps, quint32 physicalIfIndex);
    // One control call on a freshly opened device handle.
    bool control(quint32 code, const void* input, quint32 inputSize, void* output = nullptr,
                 quint32 outputSize = 0);

    // The service's own programs, which include mode keeps in the tunnel.
    static const QStringList& ownPrograms();

    std::function<void(const QString&)> log;
    bool installed = false;
    // Where ensureInstalled finds the driver; empty: the application folder.
    QString driverFolder;
    // The service control manager; empty: the machine's (set on first use).
    std::shared_ptr<ServiceManager> services;

private:
    void logLine(const QString& line) const;
    void clearLists();
    bool sendAppRules(const QStringList& copy, int action, int* accepted);
    int sendNameRules(const QStringList& names);
    bool selectProcesses(int mode, const QStringList& matchList, QList<quint32>* selected) const;
    // The physical interface's IPv4 address, LUID and IPv6 address; logs why not.
    bool readPhysical(quint32 physicalIfIndex, OrvoPlatform::SplitBypassRecord* record) const;
    int lastError = 0; // the Win32 code of the last failed control call
};

// The path as the driver sees it: absolute, and on a drive letter the drive's
// device followed by the rest with "\" separators.
QString normalizeAppPath(const QString& path);
