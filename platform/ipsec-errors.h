// The connection states of the IKEv2 dial, numbered as the Windows dialler
// numbers them (RASCONNSTATE), and the system's message text for each code
// this layer reports (the RAS and IKE numbers are in error-codes.h).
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

// FormatMessage for `code` (en-US): empty for 0 and for codes without a text here.
QString ipsecErrorText(int code);

} // namespace OrvoPlatform
