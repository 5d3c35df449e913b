// The connection states and error numbers of the IKEv2 dial, numbered as the
// Windows dialler numbers them (RASCONNSTATE, the RAS and IKE error range),
// and the system's message text for each code this layer reports.
#pragma once

#include <QString>

namespace OrvoPlatform {

// RASCONNSTATE values the dial passes through.
enum IpsecDialState : int
{
    DialOpenPort = 0,        // the private charon instance is starting
    DialPortOpened = 1,      // it answers on its control socket
    DialConnectDevice = 2,   // IKE_SA_INIT sent
    DialDeviceConnected = 3, // the server answered IKE_SA_INIT
    DialAuthenticate = 5,    // IKE_AUTH and EAP under way
    DialAuthenticated = 14,  // EAP-MSCHAPv2 succeeded
    DialConnected = 0x2000,  // RASCS_Connected: the CHILD_SA is up
    DialDisconnected = 0x2001,
};

namespace IpsecError {
enum : int
{
    InvalidHandle = 6,          // ERROR_INVALID_HANDLE: no such connection
    PeerDisconnected = 628,     // the server ended the exchange before it completed
    Authentication = 691,       // EAP-MSCHAPv2 refused the user name or password
    NoServerResponse = 809,     // the server never answered IKE
    EntryNotFound = 623,        // ERROR_CANNOT_FIND_PHONEBOOK_ENTRY
    IkeAuthCredentials = 13801, // the server's certificate is not trusted
    IkePolicyMatch = 13868,     // no proposal or traffic selector both sides accept
};
} // namespace IpsecError

// FormatMessage for `code` (en-US): empty for 0 and for codes without a text here.
QString ipsecErrorText(int code);

} // namespace OrvoPlatform
