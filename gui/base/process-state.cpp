/*
 * Keeps the start-up values in one function-local static, built on first use and reached through
 * state(). No lock is taken, so set the values before other threads read them.
 */
#include "gui/base/process-state.h"

namespace OrvoUi {

namespace {
struct ProcessState
{
    bool simpleMode = false;
    int clusterVariant = 4;
    QString myanmar;
    bool adminPrompt = true;
};

ProcessState& state()
{
    static ProcessState values;
    return values;
}
} // namespace

bool simpleModeOn()
{
    return state().simpleMode;
}

void setSimpleModeOn(bool on)
{
    state().simpleMode = on;
}

int clusterVariantValue()
{
    return state().clusterVariant;
}

void setClusterVariantValue(int value)
{
    state().clusterVariant = value;
}

QString myanmarFamily()
{
    return state().myanmar;
}

void setMyanmarFamily(const QString& family)
{
    state().myanmar = family;
}

bool adminPromptAllowed()
{
    return state().adminPrompt;
}

void setAdminPromptAllowed(bool allowed)
{
    state().adminPrompt = allowed;
}

void resetProcessState()
{
    // Assigning a fresh struct restores the member defaults, so a new field needs only its
    // initialiser there.
    state() = ProcessState();
}

} // namespace OrvoUi
