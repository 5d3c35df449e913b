// Process-wide interface values fixed at start-up and read-only afterwards;
// behind setters so that a test can put them back.
#pragma once

#include <QString>

namespace OrvoUi {

// Simple mode: the setting "simpleMode", read once when the window is built.
bool simpleModeOn();
void setSimpleModeOn(bool on);

// The home page's skin (setting "clusterVariant", default 4).
int clusterVariantValue();
void setClusterVariantValue(int value);

// Family of the Myanmar font added from the fonts folder; empty when none.
QString myanmarFamily();
void setMyanmarFamily(const QString& family);

// False when started with --no-admin-prompt (a successor of a process that
// was not elevated): the service start-up step then asks for no elevation.
bool adminPromptAllowed();
void setAdminPromptAllowed(bool allowed);

// Back to the values before start-up.
void resetProcessState();

} // namespace OrvoUi
