// A language, theme or simple-mode change and the reset of all settings end
// this instance and start a successor that waits for it. The shell owns the
// restart itself (closing the single-instance channel, starting the program
// detached, hiding the tray, quitting); these pages hand it the arguments.
#pragma once

#include <QStringList>

#include <functional>

class SuccessorRestart
{
public:
    // Starts the program again with `arguments` and quits `quitDelayMs` later.
    using Fn = std::function<void(const QStringList& arguments, int quitDelayMs)>;

    static constexpr int kResetQuitDelayMs = 600;

    // "--no-admin-prompt" (unless the interface runs elevated), then "--successor".
    static QStringList arguments(bool elevated);
    // The reset passes both, whatever the elevation.
    static QStringList resetArguments();
};
