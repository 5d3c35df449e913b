// The DNS client's Name Resolution Policy Table as WMI shows it (namespace
// ROOT\Microsoft\Windows\DNS, class PS_DnsClientNrptRule, static methods Add,
// Get and Remove), modelled as a table of rules kept in a file under the
// program-data folder, so that a sweep after a crash finds what was left.
// Every change of the table takes effect on the machine's resolver through
// SystemDns. Results are HRESULTs (0 success); a method's own "ReturnValue"
// is reported apart.
#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace OrvoPlatform {

struct NrptRuleRecord
{
    QString name; // the rule's identifier, "{GUID}", given by Add
    QStringList namespaces;
    QStringList nameServers;
    QString comment;
    QString displayName;
};

class NrptStore
{
public:
    // Test hooks: a provider that answers slowly or not at all.
    struct Faults
    {
        int stallMs = 0;        // a call first waits this long
        int stallCalls = 0;     // how many calls stall, over all methods; 0: every call
        QString failMethod;     // "connect", "Add", "Get" or "Remove": answers `failCode`
        quint32 failCode = 0;   //
        int failAfter = 0;      // calls of `failMethod` that still succeed first
        int failTimes = 0;      // failing calls after those; 0: every later call
        int addReturnValue = 0; // "ReturnValue" of Add; non-zero adds nothing
    };

    // CoInitializeEx + ConnectServer(ROOT\Microsoft\Windows\DNS).
    Result connect();
    bool isConnected() const { return connected; }
    // Add: on success `name` is the new rule's identifier.
    Result add(const NrptRuleRecord& rule, int* returnValue, QString* name);
    // Get: every rule, in the order they were added.
    Result list(QList<NrptRuleRecord>* rules);
    // Remove with Force: WBEM_E_NOT_FOUND (0x80041002) when no rule has that name.
    Result remove(const QString& name, int* returnValue);
    void close() { connected = false; }
    // Gives the table as it stands effect again: undoes what a process that
    // ended without removing its rules left, once they are gone.
    static Result enforce();

    // <programData>/nrpt-rules.json
    static QString storePath();
    // Sets the faults and restarts the call counts.
    static void setFaults(const Faults& faults);
    // Calls of `method` since the last setFaults.
    static int callCount(const QString& method);
    // FormatMessage for the codes this model answers; empty for any other.
    static QString systemMessage(quint32 code);

private:
    quint32 enter(const QString& method);

    bool connected = false;
};

} // namespace OrvoPlatform
