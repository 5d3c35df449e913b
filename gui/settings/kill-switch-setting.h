// The kill switch for the next connection ("killSwitchEnabled", default on)
// and its one style. While a tunnel is up the switch is locked: the page shows
// the stored value disabled, and a change that slips through is undone.
#pragma once

#include <QString>

class KillSwitchSetting
{
public:
    static constexpr int kToastMs = 4000;

    // How the page shows itself; computing it writes nothing.
    struct View
    {
        bool on = true;             // the switch, set without running its action
        bool switchEnabled = true;  // also the KillSwitch row's look
        bool softRowEnabled = true; // the Soft KillSwitch row's look
    };
    static View view(bool tunnelUp);

    struct Change
    {
        bool revert = false; // set the switch back to !on without running its action
        QString toast;       // shown for kToastMs when not empty
        QString bootLine;
    };
    // The switch's change action.
    static Change toggle(bool on, bool tunnelUp);

    // The Soft KillSwitch row: the only style this interface offers.
    static void chooseSoft();
    static QString rowClickLine(bool switchLive);

    static QString lockedText();
    static QString explanation();
    static QString softTitle();
    static QString softSubtitle();
    static QString exceptionsTitle();
    static QString exceptionsSubtitle();
};
