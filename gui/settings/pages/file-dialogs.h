// The file dialogs of the list pages, the way a person meets them: modal over
// the window, with the title, proposed path and filter a FileDialogSpec holds.
#pragma once

#include "gui/settings/list-file.h"

#include <QString>
#include <QStringList>

class QWidget;

class FileDialogs
{
public:
    static QString openFile(QWidget* parent, const FileDialogSpec& spec);
    static QString saveFile(QWidget* parent, const FileDialogSpec& spec);
    // Several files at once; the list shows folders and executables only.
    static QStringList openExecutables(QWidget* parent, const FileDialogSpec& spec);
    // The documents folder, else the home folder.
    static QString documentsDir();
};
