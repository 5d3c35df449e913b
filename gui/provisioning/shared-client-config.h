// The connection profile a share hands over. A separate user's profile is
// assembled from the server file and what orvo-server printed for the user; a
// copy of the owner's access holds only the shared protocol's members of the
// server file. Neither ever carries the owner's SSH credentials; only full
// access hands over the server file whole.
#pragma once

#include <QJsonObject>
#include <QString>

// Copies `key` from `source` to `target` when the source has it.
void copyKeyIfPresent(const QJsonObject& source, QJsonObject& target, const QString& key);

// A separate user's profile. `source` is the plane snapshot (awg, wireguard)
// or the whole server file; `addResult` the checked answer of the add command.
QJsonObject buildSharedClientConfig(const QString& protocol, const QJsonObject& source,
                                    const QJsonObject& addResult);

// A copy of the owner's access on `protocol`: that protocol's members of the
// server file (for awg and wireguard its plane), without SSH credentials or any
// other protocol's keys. A file with nothing for the protocol gives only the
// protocol, its address, name, DNS and kill-switch members.
QJsonObject copyShareConfig(const QJsonObject& serverFile, const QString& protocol);

// Full access: the server file unchanged, SSH credentials included. Without
// full access the "ssh…" members are removed.
QJsonObject shareJson(const QJsonObject& serverFile, bool fullAccess);

// Removes every member whose name begins with "ssh".
void stripSshMembers(QJsonObject& profile);
