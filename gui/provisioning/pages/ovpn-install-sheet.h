// The "More detailed" sheet of the OpenVPN install page: the protocol's title
// and description from the catalogue, with a back arrow and a Close button.
#pragma once

class BottomSheets;

void showOvpnInstallSheet(BottomSheets& sheets);
