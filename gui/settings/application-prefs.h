// The application page: the interface's own preferences, stored at once; the
// rows that open the language, theme and logging pages; and the reset of all
// settings, which empties the store, deletes the current server file only and
// restarts the interface.
#pragma once

#include "gui/settings/row-spec.h"
#include "gui/settings/successor-restart.h"

#include <QList>
#include <QString>

#include <functional>

class QSettings;
class ServerStore;

class ApplicationPrefs
{
public:
    static constexpr int kResetQuestionMs = 20000;
    static constexpr int kToastMs = 4000;

    // `languageCode` is the language the interface runs in.
    static QList<RowSpec> rows(const QString& languageCode);

    struct Ports
    {
        bool elevated = false;
        SuccessorRestart::Fn restart;
        std::function<void(bool on)> setAutostart; // the autostart entry of the session
    };
    struct Switched
    {
        bool revert = false;               // set the switch back without running its action
        bool startMinimizedEnabled = true; // after the Autostart switch: the Start minimized row
    };
    // A switch's change action, `key` being the row's setting.
    static Switched onSwitch(const QString& key, bool on, const Ports& ports);

    struct ResetPorts
    {
        std::function<void(const QString& line)> bootLog;
        std::function<void()> deactivate; // sends deactivate when the pipe is connected
        std::function<void(const QString& text, int durationMs)> toast;
        SuccessorRestart::Fn restart;
    };
    // After Yes: deactivate, delete the current server file, clear `settings`
    // (every key and group), say so, restart with both successor arguments.
    static void resetAll(ServerStore* store, QSettings* settings, const ResetPorts& ports);

    static QString title();
    static QString resetQuestion();
    static QString resetDoneText();
};
