/*
 * Answers the bridge's log requests from two file paths fixed at construction, reading the files
 * afresh on each call. A stream name becomes a path first, then goes to the log pages' readers for
 * its size, text or growth. No read position is kept here: the caller passes back the pos of the
 * last answer to get what followed it. The toast callback may be empty and is used for copying
 * alone.
 */
#include "gui/bridge/log-views.h"

#include "gui/bridge/json-text.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/log-export.h"
#include "gui/shell/log-sizes.h"
#include "gui/shell/log-tail.h"
#include "gui/shell/log-viewer-model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// A position from the front end as a byte offset; one that is no number never seeks.
qint64 bytePosition(double pos)
{
    // NaN and the infinities must go before the clamp and the cast, since converting a double
    // outside qint64's range is undefined. The upper bound lies below 2^53, so whole offsets stay
    // exact; -5 becomes -1.
    if (!std::isfinite(pos)) return -1;
    return qint64(std::clamp(pos, -1.0, 9.0e15));
}

} // namespace

LogViews::LogViews(const QString& appLogPath, const QString& tunnelLogPath, Toast toast)
    : appPath(appLogPath), tunnelPath(tunnelLogPath), toast(std::move(toast))
{
}

QString LogViews::streamPath(const QString& stream) const
{
    return stream == QLatin1String("tunnel") ? tunnelPath : appPath;
}

QString LogViews::logSizes() const
{
    const qint64 app = logFileSize(appPath);
    const qint64 tunnel = logFileSize(tunnelPath);
    return compactJson(QJsonObject{{"app", formattedSize(app)},
                                   {"tunnel", formattedSize(tunnel)},
                                   {"appRaw", double(app)},
                                   {"tunRaw", double(tunnel)}});
}

QString LogViews::logText(const QString& stream) const
{
    return readFileTail(streamPath(stream), LogViewerModel::kTailBytes);
}

double LogViews::logPos() const
{
    return double(logFileSize(appPath));
}

QString LogViews::logTail(const QString& stream, double pos) const
{
    if (stream == QLatin1String("tunnel")) return compactJson(QJsonObject{{"pos", pos}, {"delta", ""}});
    const LogTailStep step = readLogTail(appPath, bytePosition(pos));
    QJsonObject answer{{"pos", double(step.pos)}, {"delta", step.delta}};
    // The key is left out, not sent as false, when the file did not shrink.
    if (step.reset) answer.insert(QStringLiteral("reset"), true);
    return compactJson(answer);
}

void LogViews::copy(const QString& stream) const
{
    const QString text = logText(stream);
    if (text.isEmpty()) return;
    QGuiApplication::clipboard()->setText(text);
    if (toast) toast(copiedToastText(), kCopiedToastMs, false, true);
}
