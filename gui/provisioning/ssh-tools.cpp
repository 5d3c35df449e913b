#include "gui/provisioning/ssh-tools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString probeSshTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

bool sshAvailable()
{
    return !probeSshTool(QStringLiteral("ssh")).isEmpty();
}

QString plinkPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/plink");
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStandardPaths::findExecutable(QStringLiteral("plink"));
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString sshOptionPath(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString knownHostsName(const QString& host, int port)
{
    return port == 22 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}
