#include "gui/provisioning/share-file.h"

#include "gui/base/text-translation.h"
#include "gui/provisioning/share-content.h"

#include <QFile>
#include <QStandardPaths>

namespace {

bool failed(QString* error, const QFile& file)
{
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

} // namespace

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    // Narrowed before the first byte goes in, so no other user can read along.
    if (file.exists() && !file.setPermissions(ownerOnly)) return failed(error, file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly)) return failed(error, file);
    if (file.write(bytes) != bytes.size()) return failed(error, file);
    file.close();
    return file.error() == QFileDevice::NoError || failed(error, file);
}

bool writeShareFile(const QString& path, const ShareContent& content, QString* error)
{
    return writePrivateFile(path, content.fileText.toUtf8(), error);
}

QString shareSaveFilter(const ShareContent& content)
{
    return t("Config files (*%1)", "Файлы конфигурации (*%1)").arg(content.fileExt);
}

QString proposedSharePath(const ShareContent& content)
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           content.fileBase + content.fileExt;
}

QString shareSaveFailedText(const QString& error)
{
    return t("Could not save the file: %1", "Не удалось сохранить файл: %1").arg(error);
}
