// Turns a successful set-up run into the server file: the values of the run
// (bound when it started, never the live form), the server's JSON result and
// the current server files. The merge itself is a pure function; apply() picks
// the file, writes it through ServerStore and says what the page does next.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class ServerStore;

// What a run was started with.
struct SetupRun
{
    QString role;          // the pending role as it was: empty (first set-up), a catalogue id or "remove"
    QString removalTarget; // the protocol a removal takes away
    QString host;
    int port = 22;
    QString user;
    QString secret;

    bool isRemoval() const { return role == QLatin1String("remove"); }
    // The role sent to the server: "awg" for a first set-up.
    QString serverRole() const;
};

// The result keys a role's install defines; nothing else of the result is copied.
const QStringList& installResultKeys(const QString& role);

// The merged profile: the old plane kept as its snapshot, the role's keys of the
// result, the role's clean-up, the new plane, the run's credentials, a name.
// `newServerNumber` names a server without serverName.
QJsonObject mergeInstallResult(const QJsonObject& existing, const QJsonObject& result, const SetupRun& run,
                               int newServerNumber);

struct InstallOutcome
{
    enum class Next
    {
        None,       // nothing written, nothing to show but the form
        Home,       // first set-up or OWG: toast, then the home page
        ServerCard, // another protocol or a removal: toast, then the server card
    };

    bool ok = false;
    QString error; // user text when ok is false and something should be shown
    int code = 0;  // a set-up code to show with the error, 0 for none
    QString path;  // the written server file
    bool isNew = false;
    bool deactivate = false; // a tunnel is up and the result lands in another server file
    QString toast;
    Next next = Next::None;
};

namespace InstallMerge {

// Whether the answer's address is the host the run connected to: the same text,
// the same address in another notation, or one of the addresses the host resolves to.
bool answerBelongsToRun(const QString& answerHost, const QString& runHost, const QStringList& runAddresses);

// Applies the run's result. On a write failure the current server stays as it was.
InstallOutcome apply(ServerStore& store, const SetupRun& run, const QString& resultText, bool tunnelUp);

} // namespace InstallMerge
