// What the preference pages need of the window around them: the toolkit's
// builders and sheets, the tunnel state, toasts and the boot log, the file
// dialogs, and the restart of the interface. The window fills this in once;
// a test fills it with recorders. Every entry may be empty (that step is then
// skipped). A page keeps a pointer to the ports it was built with, so they
// must outlive it.
#pragma once

#include "gui/settings/list-file.h"
#include "gui/settings/successor-restart.h"
#include "gui/widgets/toolkit-host.h"

#include <QString>
#include <QStringList>

#include <functional>

class BottomSheets;

struct PreferencePorts
{
    ToolkitHost host;
    BottomSheets* sheets = nullptr;

    std::function<bool()> tunnelUp;
    std::function<void(const QString& text, int durationMs, bool error, bool accent)> toast;
    std::function<void(const QString& line)> bootLog;

    // Each returns the chosen path (paths), empty when the user cancels.
    std::function<QString(const FileDialogSpec& spec)> openFile;
    std::function<QStringList(const FileDialogSpec& spec)> openExecutables;
    std::function<QString(const FileDialogSpec& spec)> saveFile;
    // The user's documents folder, where exports are proposed.
    std::function<QString()> documentsDir;

    // The interface runs elevated (a restart then asks for no admin prompt flag).
    std::function<bool()> elevated;
    SuccessorRestart::Fn restart;
    // The session's autostart entry, written or removed.
    std::function<void(bool on)> setAutostart;

    bool isTunnelUp() const { return tunnelUp && tunnelUp(); }
    bool isElevated() const { return elevated && elevated(); }
    void showToast(const QString& text, int durationMs, bool error = false, bool accent = false) const
    {
        if (toast && !text.isEmpty()) toast(text, durationMs, error, accent);
    }
    void log(const QString& line) const
    {
        if (bootLog) bootLog(line);
    }
    QString documents() const { return documentsDir ? documentsDir() : QString(); }
};
