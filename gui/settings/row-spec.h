// One row of a preference page's card, as data: the page builds it with the
// toolkit's row builder and runs what the row names when it is clicked.
#pragma once

#include <QString>

struct RowSpec
{
    enum class Trailing
    {
        None,
        Chevron,      // the 48 px chevron slot
        ChevronSmall, // the 28 px chevron slot
        Switch,       // a Toggle on `settingKey`, set from `checked`
        Value,        // a value caption holding `value`
    };
    enum class Tone
    {
        Plain,       // tc(228, 228, 231)
        Bright,      // tc(250, 250, 250)
        Destructive, // the palette's statusDestructive
        Warning,     // tc(231, 92, 92)
    };

    QString id; // stable name of the row for the page and its tests
    QString title;
    QString subtitle;
    Trailing trailing = Trailing::None;
    Tone tone = Tone::Plain;
    QString value;
    QString settingKey;
    bool checked = false;
    bool enabled = true;    // false: greyed, its switch disabled
    int page = -1;          // page shown with push on a click; -1 for none
    bool splitLock = false; // the opener locks the split page and refreshes it after showing it
    bool gapAfter = false;  // 10 px before the next row
};
