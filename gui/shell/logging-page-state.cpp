#include "gui/shell/logging-page-state.h"

#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-sizes.h"

#include <QSettings>

QString LoggingPageState::stateText() const
{
    return recording ? t("Enabled", "Включено") : t("Disabled", "Отключено");
}

QString LoggingPageState::appLine() const
{
    return appSizeLine(appSize);
}

QString LoggingPageState::tunnelLine() const
{
    return tunnelSizeLine(tunnelSize);
}

LoggingPageState readLoggingPageState()
{
    LoggingPageState state;
    state.recording = QSettings().value(QStringLiteral("loggingEnabled"), false).toBool();
    state.appSize = logFileSize(appLogPath());
    state.tunnelSize = logFileSize(tunnelLogPath());
    return state;
}

QString recordingNoteText()
{
    return t("Recording turns off after 14 days and the recorded app log is deleted",
             "Через 14 дней запись выключится, а записанный лог приложения удалится");
}
