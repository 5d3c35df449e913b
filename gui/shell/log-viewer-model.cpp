#include "gui/shell/log-viewer-model.h"

#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-sizes.h"
#include "gui/shell/log-tail.h"

#include <QTimer>

LogViewerModel::LogViewerModel(QObject* parent) : QObject(parent), tailTimer(new QTimer(this))
{
    tailTimer->setInterval(kPollMs);
    connect(tailTimer, &QTimer::timeout, this, &LogViewerModel::poll);
}

QString LogViewerModel::title() const
{
    return showsTunnel() ? t("Tunnel", "Туннель") : t("Application", "Приложение");
}

QString LogViewerModel::placeholderText()
{
    return t("No logs yet", "Логов пока нет");
}

void LogViewerModel::pageShown()
{
    reload();
    if (showsTunnel())
        tailTimer->stop();
    else
        tailTimer->start();
}

void LogViewerModel::pageHidden()
{
    tailTimer->stop();
}

bool LogViewerModel::isFollowing() const
{
    return tailTimer->isActive();
}

void LogViewerModel::reload()
{
    shownText = readFileTail(showsTunnel() ? tunnelLogPath() : appLogPath(), kTailBytes);
    tailPos = logFileSize(appLogPath());
    emit reloaded(shownText);
}

void LogViewerModel::poll()
{
    if (showsTunnel()) return;
    const LogTailStep step = readLogTail(appLogPath(), tailPos);
    if (step.reset) {
        reload();
        return;
    }
    if (step.pos == tailPos) return;
    tailPos = step.pos;
    shownText += (shownText.isEmpty() ? QString() : QStringLiteral("\n")) + step.delta;
    emit appended(step.delta);
}
