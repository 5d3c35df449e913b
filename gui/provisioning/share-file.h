// Files that hold a share: the saved share file and the sealed client files.
// They carry keys (a full-access file the server password), so they are made
// readable by their owner only, also when a wider file is overwritten.
#pragma once

#include <QByteArray>
#include <QString>

struct ShareContent;

// Writes `bytes` to `path` with mode 0600, narrowing an existing file first.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The save action: the content's file text as UTF-8, mode 0600.
bool writeShareFile(const QString& path, const ShareContent& content, QString* error = nullptr);

// The save dialog's filter ("Config files (*.json)") and proposed path (the
// Documents folder, the base name and the extension).
QString shareSaveFilter(const ShareContent& content);
QString proposedSharePath(const ShareContent& content);
// The toast of a save that did not take, with writeShareFile's reason.
QString shareSaveFailedText(const QString& error);
