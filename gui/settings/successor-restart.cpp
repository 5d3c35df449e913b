/*
 * Builds the successor's command line; for an elevated interface the list is just --successor,
 * without --no-admin-prompt.
 */
#include "gui/settings/successor-restart.h"

QStringList SuccessorRestart::arguments(bool elevated)
{
    QStringList list;
    if (!elevated) list << QStringLiteral("--no-admin-prompt");
    list << QStringLiteral("--successor");
    return list;
}

QStringList SuccessorRestart::resetArguments()
{
    return {QStringLiteral("--no-admin-prompt"), QStringLiteral("--successor")};
}
