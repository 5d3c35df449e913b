// The DNS policy's planner and its helpers: which NRPT rules a tunnel needs,
// the name checks behind them, and the time-limited worker that keeps a
// provider that does not answer from holding the caller up.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Every NRPT rule the system writes has a comment starting with this.
inline constexpr const char* kNrptCommentPrefix = "ORVO:";

struct DnsPlan
{
    QString tunnelDns;
    QString secondaryDns;
    int sitesMode = 0;
    QStringList siteNames; // ASCII-compatible (punycode) forms
    bool killSwitch = false;
    QStringList localDns;
    QStringList localSuffixes;
};

struct NrptRule
{
    QString namespaceName;
    QStringList nameServers;
    QString comment;
    bool operator==(const NrptRule&) const = default;
};

// An IPv4 or IPv6 literal by its characters (not a full parse).
bool isIpLiteral(const QString& text);
// A host name: labels of 1-63 letters, digits, '-' or '_', at most 253 characters.
bool isDnsName(const QString& text);
// "a, b" for log lines.
QString joinWideList(const QStringList& items);
// The rules of a plan, in order: all names to the tunnel DNS, then (kill
// switch off, local DNS known) excluded sites and local suffixes to the local DNS.
QList<NrptRule> buildNrptRules(const DnsPlan& plan);

// Runs `task` on a detached thread and waits at most `limitMs`; true when it
// finished in time. Without a thread the task runs here, without a limit.
bool runWithTimeLimit(std::function<void()> task, int limitMs);
