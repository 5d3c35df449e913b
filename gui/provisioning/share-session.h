// Sharing the current server: a separate user issued by orvo-server where the
// server allows it (with retries on ids in use), else a copy of the owner's
// access for the shared protocol only, or full access. Each finished share
// leaves its content for the result page and, except full access, a stored
// record; a separate user is revoked on the server file it was made on. The
// pages call in here and follow the signals.
#pragma once

#include "gui/provisioning/management-ssh.h"
#include "gui/provisioning/share-content.h"

#include <QObject>
#include <QString>

#include <functional>

class ServerStore;
class ShareClientStore;
struct ShareClient;

// A question sheet's texts.
struct ShareQuestion
{
    QString title;
    QString text;
    QString confirm;
    QString cancel;
};

class ShareSession : public QObject
{
    Q_OBJECT
public:
    // Runs one command on the server file at `path`; ManagementSsh::sshExecFor in the interface.
    using Exec =
        std::function<void(const QString& path, const QString& command, bool quiet, ManagementCallback done)>;
    // At most attempts 0 to 3: four add commands in all.
    static constexpr int kLastAttempt = 3;

    // Neither store is owned.
    ShareSession(ServerStore* servers, ShareClientStore* clients, Exec exec, QObject* parent = nullptr);

    // The share button (typed name, chosen protocol and format), the full-access
    // page (format 0, full access) and the mobile bridge.
    void runShare(int format, bool fullAccess, const QString& typedName, const QString& shareProto);
    // A separate user for `name` (already free) on the current server.
    void issueShareUser(int format, const QString& protocol, const QString& name, int attempt = 0);
    // A copy of the owner's access instead of a separate user.
    void finishCopyShare(int format, const QString& protocol, const QString& name, bool olderServer);
    // The mobile bridge's copy share: a copy under `name` (or its next free
    // form), refused like runShare while there is no current server.
    void shareCopy(int format, const QString& protocol, const QString& name);
    // The content of the current server's profile without its SSH access,
    // issuing and storing nothing and leaving the result page alone; no server
    // is refused like runShare.
    void prepareShare(int format, const QString& protocol);
    // Revokes a stored separate user on its own server file.
    void revokeShareUser(const QString& name);
    // Deletes a record without touching any server (a copy, or a confirmed
    // removal of a user whose server is gone).
    void removeShareClient(const QString& name);
    // The rename sheet's Save: refused with `error` when another client has the name.
    bool renameShareClient(const QString& oldName, const QString& newName, QString* error);

    bool busy() const { return shareBusy; }
    const ShareContent& content() const { return shareContent; }
    // The note the result page shows above the buttons.
    QString note() const { return shareNote; }

    // The client sheets' texts.
    static QString kindText(const ShareClient& client);
    static ShareQuestion revokeUserQuestion(const QString& name);
    static ShareQuestion removeCopyQuestion(const QString& name);
    static ShareQuestion goneServerQuestion(const QString& name);

signals:
    void busyChanged(bool busy);
    // The status line under the share button; an empty text hides it.
    void statusChanged(const QString& text, bool error);
    // New content is ready: the result page is shown with a push.
    void contentReady();
    void toast(const QString& text, int ms, bool error, bool accent);
    // A revoke found the record's server gone: ask with goneServerQuestion,
    // and call removeShareClient on its confirmation.
    void removeQuestion(const QString& name);
    // The records changed: the users list is rebuilt.
    void usersChanged();

private:
    struct Issue
    {
        int format = 0;
        QString protocol;
        QString name;
        int attempt = 0;
        QString serverPath;
        QString serverName;
    };

    void issue(const Issue& call);
    void onShareUserIssued(const Issue& call, const QString& out, int exitCode, const QString& err);
    void finishUserShare(const Issue& call, const QString& id, const QJsonObject& addResult);
    void onShareUserRevoked(const QString& name, const QString& out, int exitCode, const QString& err);
    void showContent(const ShareContent& content);
    // The current server file, or empty after the "connect a server first" toast.
    QJsonObject serverToShare();
    void setBusy(bool on);
    void setStatus(const QString& text, bool error);

    ServerStore* servers;
    ShareClientStore* clients;
    Exec exec;
    bool shareBusy = false;
    QString shareNote;
    ShareContent shareContent;
};
