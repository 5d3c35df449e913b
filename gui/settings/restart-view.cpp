/*
 * Carries the page, its back-stack and simple mode over a restart through QSettings: keep writes
 * them, take reads them once.
 */
#include "gui/settings/restart-view.h"

#include <QSettings>
#include <QStringList>

namespace {

const QString kPageKey = QStringLiteral("restartView/page");
const QString kHistoryKey = QStringLiteral("restartView/history");
const QString kSimpleModeKey = QStringLiteral("simpleMode");

} // namespace

void RestartView::keep(const View& view, bool simpleMode)
{
    QSettings settings;
    if (settings.allKeys().isEmpty()) return;
    // A stored simple mode is left alone; the value passed in is written just when there is none.
    if (!settings.contains(kSimpleModeKey)) settings.setValue(kSimpleModeKey, simpleMode);
    QStringList history;
    for (int page : view.history)
        history << QString::number(page);
    settings.setValue(kPageKey, view.page);
    settings.setValue(kHistoryKey, history);
    // Written out now, so that the successor process finds the view.
    settings.sync();
}

bool RestartView::take(View* view)
{
    QSettings settings;
    if (!settings.contains(kPageKey)) return false;
    bool ok = false;
    const int page = settings.value(kPageKey).toInt(&ok);
    const QStringList history = settings.value(kHistoryKey).toStringList();
    // Removes the page and history together, before they are checked, so a damaged view is not met
    // again at the next start. The simple mode key lies outside this group and stays.
    settings.remove(QStringLiteral("restartView"));
    if (!ok || page < 0) return false;
    view->page = page;
    view->history.clear();
    for (const QString& entry : history) {
        bool valid = false;
        const int value = entry.toInt(&valid);
        // A bad entry is dropped and the rest kept: "0", "x", "3" gives 0, 3.
        if (valid && value >= 0) view->history << value;
    }
    return true;
}
