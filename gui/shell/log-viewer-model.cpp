#include "gui/shell/log-viewer-model.h"

#include "gui/base/text-translation.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-sizes.h"

#include <QFile>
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
    QFile file(appLogPath());
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : 0;
    if (size < tailPos) {
        reload();
        return;
    }
    if (size == tailPos || !file.seek(tailPos)) return;
    QByteArray chunk = file.read(size - tailPos);
    const qsizetype lastFeed = chunk.lastIndexOf('\n');
    if (lastFeed < 0) return; // the last line is not complete yet
    chunk.truncate(lastFeed + 1);
    tailPos += chunk.size();
    const QString lines = QString::fromUtf8(chunk).trimmed();
    shownText += (shownText.isEmpty() ? QString() : QStringLiteral("\n")) + lines;
    emit appended(lines);
}
