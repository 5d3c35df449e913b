#include "platform/autostart-entry.h"

#include "platform/error-codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace OrvoPlatform {

namespace {

// Inside double quotes these four need a backslash before them.
QString quotedArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// The escapes of a string value, applied to the whole Exec value after quoting.
QString stringValue(const QString& text)
{
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

int codeOf(QFileDevice::FileError error)
{
    return error == QFileDevice::PermissionsError ? OrvoError::AccessDenied : OrvoError::GenFailure;
}

} // namespace

QString AutostartEntry::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/orvo-gui.desktop");
}

QString AutostartEntry::execValue(const QString& program)
{
    QString argument = quotedArgument(program);
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return stringValue(argument);
}

Result AutostartEntry::enable(const QString& program)
{
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return OrvoError::AccessDenied;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return codeOf(file.error());
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=ORVO\nExec=") +
                         execValue(program) + QStringLiteral("\nTerminal=false\n");
    file.write(text.toUtf8());
    return file.commit() ? OrvoError::Success : codeOf(file.error());
}

Result AutostartEntry::disable()
{
    QFile file(filePath());
    if (!file.exists() || file.remove()) return OrvoError::Success;
    return codeOf(file.error());
}

} // namespace OrvoPlatform
