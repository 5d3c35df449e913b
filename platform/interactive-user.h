// Who counts as an interactive user of this machine: root, an account with a
// local login session, or, where no login manager keeps sessions, an account
// in the login range of /etc/login.defs. System accounts and nobody do not.
#pragma once

#include <QString>

namespace OrvoPlatform {

class InteractiveUser
{
public:
    // What the machine says about one account.
    struct Facts
    {
        bool logindRunning = false;
        QString sessionState; // STATE= of logind's record of the account, empty without one
        uint uidMin = 1000;
        uint uidMax = 60000;
    };

    // The rule itself.
    static bool allows(uint uid, const Facts& facts);

    // Reads the facts about `uid` below `root` ("/" on a real machine).
    static Facts read(uint uid, const QString& root);

    // The rule on this machine's facts; ORVO_LOGIN_ROOT stands in for "/".
    static bool isInteractive(uint uid);

    // UID_MIN and UID_MAX of a login.defs text; keeps the defaults of `facts` otherwise.
    static void parseLoginDefs(const QByteArray& text, Facts* facts);

    // STATE= of a logind user record; empty when there is none.
    static QString parseUserState(const QByteArray& text);
};

} // namespace OrvoPlatform
