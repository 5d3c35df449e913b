// The thin layer over the NRPT's WMI class: one connection per operation,
// every failure turned into one readable text. Runs on worker threads and may
// block for as long as the provider takes.
#pragma once

#include "platform/models/nrpt-store.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvo::nrpt {

// One removal pass.
struct Sweep
{
    bool ok = false;    // the rules could be listed
    qint32 removed = 0; // rules of the prefix removed in this pass
    quint32 left = 0;   // rules of the prefix present after the pass
    QString error;      // the last failure met, empty when none
};

} // namespace orvo::nrpt

struct NrptRuleInfo
{
    QString name;
    QString comment;
    QString namespaceText;   // elements joined with ", "
    QString nameServersText; // elements joined with ", "
};

class NrptClient
{
public:
    // Every rule the system writes carries this display name.
    static constexpr const char* kDisplayName = "ORVO";

    bool addRule(const QStringList& namespaces, const QStringList& nameServers, const QString& comment,
                 QString* error);
    bool listRules(QList<NrptRuleInfo>* rules, QString* error);
    // Removes every rule whose comment starts with `prefix` (case-sensitive).
    orvo::nrpt::Sweep removeRulesWithPrefix(const QString& prefix);

    // "<what> failed (0x%08X[: message])".
    static QString hresultText(const QString& what, quint32 code);

private:
    bool connect();
    void closeConnection();

    OrvoPlatform::NrptStore services;
    QString connectError;
};
