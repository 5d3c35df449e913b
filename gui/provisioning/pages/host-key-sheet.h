// The question a set-up run or a management command asks before it trusts a
// server's key: on first contact the key's fingerprint, after a change the
// fingerprint confirmed before and the one shown now. Only the confirm button
// trusts; Cancel, the dim, a drag or another sheet taking its place refuse.
#pragma once

#include "gui/provisioning/host-key-pins.h"

#include <functional>

class BottomSheets;
class QFrame;

struct HostKeySheetText
{
    QString title;
    QString text;
    QString confirm;
    QString cancel;
    bool changed = false;
};

HostKeySheetText hostKeySheetText(const HostKeyQuestion& question);

// Opens the sheet; `answer` runs exactly once. Returns the sheet's overlay.
QFrame* openHostKeySheet(BottomSheets& sheets, const HostKeyQuestion& question,
                         std::function<void(bool)> answer);
