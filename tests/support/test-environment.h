// What a test needs around it: private folders for the program data and the
// pipes, and a network namespace of its own for anything that touches links,
// routes or filters.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace OrvoTest {

// Points ORVO_PROGRAMDATA and ORVO_PIPE_DIR at fresh folders inside `root`,
// so tests can run side by side without touching /var/lib/orvo or /run/orvo;
// the same for the resolver: ORVO_RESOLV_CONF names a copy of the machine's
// resolv.conf and DBUS_SYSTEM_BUS_ADDRESS a bus that is not there; and
// ORVO_SPLIT_CGROUP a cgroup name of this process's own; ORVO_SYSTEM_ROOT an
// empty folder (no systemd, no boot unit of the machine's).
void isolateFolders(const QTemporaryDir& root);

// Moves the calling process into a fresh network namespace with loopback up.
// Root only; returns false with the reason otherwise. Call before any thread starts.
bool enterPrivateNetworkNamespace(QString* why);

// The permission bits of `path` (st_mode & 07777), -1 when it is missing.
int fileMode(const QString& path);

// Checks the logs a backend session leaves in the program data folder: the
// service's own `serviceLogs` root's with no access for others (the users'
// group access may widen the group bits), the outside programs' `programLogs`
// owner-only. Empty when all hold, else what does not.
QString logModeFaults(const QStringList& serviceLogs, const QStringList& programLogs);

// The built program `name` (orvo-service, orvo-gui).
QString programPath(const QString& name);

} // namespace OrvoTest
