// The systemd unit that starts the service supervisor at boot, where systemd
// is PID 1: /etc/systemd/system/orvo-scm.service, enabled for
// multi-user.target and restarted on failure. `systemctl` is found on PATH;
// ORVO_SYSTEM_ROOT puts /etc and /run below another folder (tests), and is
// then handed to systemctl as --root.
#pragma once

#include "platform/result.h"

#include <QString>

namespace OrvoPlatform {

class BootUnit
{
public:
    static constexpr const char* kUnitName = "orvo-scm.service";

    // systemd is PID 1: /run/systemd/system exists (see sd_booted(3)).
    static bool systemdRuns();
    static QString unitPath();
    // The unit's text for the supervisor `program`.
    static QByteArray unitText(const QString& program);
    // Writes the unit (when it differs), reloads systemd and enables it.
    static Result install(const QString& program);
    // Disables and removes the unit; nothing to do when it is not there.
    static Result uninstall();

private:
    static QString root();
    static Result systemctl(const QStringList& arguments);
};

} // namespace OrvoPlatform
