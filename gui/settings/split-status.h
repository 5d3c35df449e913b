// The home page's split status line, the split sheet's two rows and the lock
// that the split and geo pages share while a tunnel is up. Reading only.
#pragma once

#include <QString>

class SplitStatus
{
public:
    static constexpr int kLockToastMs = 4500; // as an error
    static constexpr int kSheetHeight = 434;
    static constexpr int kStatusWidth = 260; // the line is elided to this at 13 px weight 500

    // Sites, applications or geo routing on.
    static bool anyOn(bool appSplitEnabled);
    // "Split tunneling " followed by "on" or "off", each translated on its own.
    static QString statusText(bool appSplitEnabled);

    struct Sheet
    {
        QString title;
        QString explanation; // plain; the sheet sets it in its line-height paragraph
        QString sitesTitle;
        QString sitesSubtitle;
        QString appsTitle;
        QString appsSubtitle;
    };
    // Whether each kind is on; geo routing has no row.
    static Sheet sheet(bool appSplitEnabled);

    static QString enabledText(bool on);
    // The split and geo pages are locked exactly while a tunnel is up.
    static bool locked(bool tunnelUp) { return tunnelUp; }
    static QString lockedText();
};
