#include "gui/settings/pages/file-dialogs.h"

#include "gui/settings/pages/executable-filter.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

QString FileDialogs::openFile(QWidget* parent, const FileDialogSpec& spec)
{
    return QFileDialog::getOpenFileName(parent, spec.title, spec.path, spec.filter);
}

QString FileDialogs::saveFile(QWidget* parent, const FileDialogSpec& spec)
{
    return QFileDialog::getSaveFileName(parent, spec.title, spec.path, spec.filter);
}

// A proxy model narrows the list only in Qt's own dialog, not in a native one.
QStringList FileDialogs::openExecutables(QWidget* parent, const FileDialogSpec& spec)
{
    QFileDialog dialog(parent, spec.title, spec.path, spec.filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ExecutableFilter(&dialog));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString FileDialogs::documentsDir()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}
