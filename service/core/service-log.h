// The service processes' shared text log, which the interface shows, exports
// and truncates, and the access it is given so the interface may do so.
#pragma once

#include <QString>

namespace OrvoPlatform {
class FileAcl;
}

namespace OrvoService {

// Above this size the log rolls over to a single ".1" generation.
constexpr qint64 kDaemonLogLimit = 5 * 1024 * 1024;

// The service's own logs: root's, read by the interface's users through the
// group access grantUsersLogAccess gives, nobody else's.
constexpr int kServiceLogMode = 0640;
// What outside programs (v2ray, tun2socks, openvpn, charon) write: root only,
// it names every destination visited.
constexpr int kProgramLogMode = 0600;

// <programDataDir>/tunnel-daemon.log
QString daemonLogPath();

// Appends "<local ISO date-time> <text>\r\n" to the daemon log, control
// characters of `text` shown as '?' (LoggingBackend::safeLogText), rolling it over
// first when it is larger than kDaemonLogLimit. Any thread; one process-wide
// lock covers check, roll-over and write, so lines never interleave. A missing
// folder, a symbolic link in the log's place or a full disk drop the line.
void appendDaemonLog(const QString& text);

// Empties the daemon log and its ".1" generation under the same lock as
// appendDaemonLog, so no line is cut in half; a missing file stays missing
// and a symbolic link in either place is left alone. The interface clears
// the service's log through this (its "cleanlogs"), never by writing it.
void clearDaemonLog();

// When `path` is larger than `limit`, replaces "<path>.1" with it.
void rotateLogFile(const QString& path, qint64 limit);

// Gives the local group "users" read and write on `path`, merged into its
// access list, and reports each step into `details` joined by "; ". True when
// the group can write the file afterwards.
bool grantUsersLogAccess(const QString& path, QString* details);

// The access list's text; "<null-sd>" for none, "<sddl-err N>" when it cannot be printed.
QString securityDescriptorText(const OrvoPlatform::FileAcl* acl);

} // namespace OrvoService
