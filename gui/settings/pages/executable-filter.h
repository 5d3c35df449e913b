// The application picker's list: folders to walk through and files the user
// may execute, nothing else.
#pragma once

#include <QSortFilterProxyModel>

class ExecutableFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
