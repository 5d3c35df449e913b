// What the settings section needs of the other subsystems (the section's
// Ports). Apart from the section so the window can name it without the
// section's header.
#pragma once

#include "gui/base/settings-keys.h"
#include "gui/settings/pages/preference-ports.h"

#include <QJsonObject>

#include <functional>

class ServerStore;

struct SettingsPorts
{
    // What the pages reach (toolkit, sheets, dialogs, restart, ...).
    PreferencePorts preferences;
    // The application split the pages edit and a connect sends: the connection's.
    std::function<OrvoSettings::AppSplitSettings*()> appSplitState;
    // The current server's profile (empty when there is none).
    std::function<QJsonObject()> currentProfile;
    // The servers a reset of all settings clears.
    ServerStore* servers = nullptr;
    std::function<void(bool silent)> checkForUpdates;
    // The menu's close: the window goes, the tunnel stays with the service.
    std::function<void()> quit;
};
