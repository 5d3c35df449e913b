// The protocol chooser sheet the home page's protocol pill opens: all five
// protocols of the catalogue as radio rows on a sheet that slides up to just
// below the window's top. It lives in the protocol slot of BottomSheets.
#pragma once

#include "gui/profiles/protocol-choices.h"

#include <functional>

class BottomSheets;

// Does nothing while the protocol sheet is open. A tap runs `onPick` with the
// row's choice (its state as the sheet showed it).
void openProtocolSheet(BottomSheets& sheets, const QList<ProtoChoice>& choices,
                       std::function<void(const ProtoChoice&)> onPick);
