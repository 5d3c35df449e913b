#include "gui/settings/pages/executable-filter.h"

#include "gui/settings/app-split-rules.h"

#include <QFileSystemModel>

bool ExecutableFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files) return true;
    return AppSplitRules::pickerShows(files->fileInfo(files->index(sourceRow, 0, sourceParent)));
}
