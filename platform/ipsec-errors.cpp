/*
 * Maps a numeric error code to a fixed English message through one lookup table. The wording comes
 * from the program itself and not from the system, so it is the same on each machine and in each
 * locale.
 */
#include "platform/ipsec-errors.h"

#include "platform/error-codes.h"

#include <QHash>

namespace OrvoPlatform {

QString ipsecErrorText(int code)
{
    // Built on the first call and only read afterwards. C++ makes the initialisation of a
    // function-local static thread-safe, so callers on several threads need no lock. Keys have to
    // stay distinct, because a repeated key would silently replace the earlier text. The two IKE
    // texts end without a full stop and the others with one, which matters to a caller that joins
    // them into a sentence.
    static const QHash<int, QString> texts = {
        {OrvoError::FileNotFound, QStringLiteral("The system cannot find the file specified.")},
        {OrvoError::AccessDenied, QStringLiteral("Access is denied.")},
        {OrvoError::InvalidHandle, QStringLiteral("The handle is invalid.")},
        {OrvoError::NotEnoughMemory,
         QStringLiteral("Not enough memory resources are available to process this command.")},
        {OrvoError::GenFailure, QStringLiteral("A device attached to the system is not functioning.")},
        {OrvoError::InvalidParameter, QStringLiteral("The parameter is incorrect.")},
        {OrvoError::Busy, QStringLiteral("The requested resource is in use.")},
        {OrvoError::RasEntryNotFound,
         QStringLiteral("The system could not find the phone book entry for this "
                        "connection.")},
        {OrvoError::RasPeerDisconnected,
         QStringLiteral("The connection was terminated by the remote computer "
                        "before it could be completed.")},
        {OrvoError::RasAuthentication,
         QStringLiteral("The remote connection was denied because the user name "
                        "and password combination you provided is not recognized, "
                        "or the selected authentication protocol is not permitted "
                        "on the remote access server.")},
        {OrvoError::RasNoServerResponse,
         QStringLiteral("The network connection between your computer and the "
                        "VPN server could not be established because the remote "
                        "server is not responding.")},
        {OrvoError::NotFound, QStringLiteral("Element not found.")},
        {OrvoError::Timeout, QStringLiteral("This operation returned because the timeout period expired.")},
        {OrvoError::ObjectAlreadyExists, QStringLiteral("The object already exists.")},
        {OrvoError::IkeAuthCredentials, QStringLiteral("IKE authentication credentials are unacceptable")},
        {OrvoError::IkePolicyMatch, QStringLiteral("Policy match error")},
    };
    // value() gives a default-constructed QString for a missing key and adds nothing to the table.
    return texts.value(code);
}

} // namespace OrvoPlatform
