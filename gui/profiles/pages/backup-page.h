// The backup page: what a backup is for, the warning that it holds the
// servers' keys and passwords in the clear, "Make a backup" and "Restore from
// backup". The window asks, picks the files and does the work.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class QFrame;
class QPushButton;

class BackupPage : public QWidget
{
    Q_OBJECT
public:
    explicit BackupPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QPushButton* makeButton() const { return make; }
    QPushButton* restoreButton() const { return restore; }
    QFrame* warningCard() const { return warning; }

signals:
    void makeBackupRequested();
    void restoreRequested();

private:
    QPushButton* make = nullptr;
    QPushButton* restore = nullptr;
    QFrame* warning = nullptr;
};
