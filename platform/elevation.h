// Administrator rights for the interface: the stand-in for the Windows
// Administrators-group test and the "runas" shell verb. Effective user id 0 is
// the administrator; a start with administrator rights goes through pkexec(1)
// and the polkit authentication agent of the user's session.
#pragma once

#include <QString>
#include <QStringList>

namespace OrvoPlatform {

class Elevation
{
public:
    enum class Result
    {
        Started,        // the program was launched (directly when already root)
        Refused,        // no way to ask for the rights here: no pkexec or no polkit
        UnsafeLocation, // the program or its folder may be changed by other accounts
        Failed,         // the launch itself failed
    };

    // True when the process runs with administrator rights (effective user id 0).
    static bool isAdministrator();

    // True when pkexec is installed and the polkit authority answers on the
    // system bus within `timeoutMs`. Whether the user's session runs an
    // authentication agent cannot be asked; pkexec itself then finds none and
    // ends with 127, and the caller sees no service appear.
    static bool promptAvailable(int timeoutMs = 500);

    // Empty when `program` and its folder belong to root and neither group
    // nor others may write them, the rule the service applies before it
    // registers itself; otherwise the first path that fails it.
    static QString unsafeLocation(const QString& program);

    // Launches `program` (an absolute path) with `args` in `workDir`, with
    // administrator rights and detached: directly when already root, else as
    // "pkexec <program> <args>". Nothing waits for it. `why` gets a line for
    // the log when the result is not Started (for UnsafeLocation, the path).
    static Result startElevated(const QString& program, const QStringList& args, const QString& workDir,
                                QString* why);
};

} // namespace OrvoPlatform
