// What the user saw when a language or theme change restarts the window:
// the page shown with its back-stack, and simple mode. Kept in the settings
// store just before the successor starts; the successor takes it once.
#pragma once

#include <QList>

class RestartView
{
public:
    struct View
    {
        int page = 0;
        QList<int> history; // oldest first
    };

    // Simple mode derived from an empty server list is pinned as it stands,
    // so a server added since does not turn it off. Nothing is kept after the
    // reset of all settings (an empty store).
    static void keep(const View& view, bool simpleMode);
    // The kept view, removed from the store; false when none was kept.
    static bool take(View* view);
};
