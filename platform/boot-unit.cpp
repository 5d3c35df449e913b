#include "platform/boot-unit.h"

#include "platform/error-codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace OrvoPlatform {

namespace {

constexpr int kSystemctlTimeoutMs = 30000;

// systemd's quoting of one ExecStart word.
QString quotedWord(const QString& word)
{
    QString text = word;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('%'), QLatin1String("%%")).replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString BootUnit::root()
{
    const QString over = qEnvironmentVariable("ORVO_SYSTEM_ROOT");
    return over.isEmpty() ? QString() : QDir::cleanPath(over);
}

bool BootUnit::systemdRuns()
{
    return QFileInfo(root() + QStringLiteral("/run/systemd/system")).isDir();
}

QString BootUnit::unitPath()
{
    return root() + QStringLiteral("/etc/systemd/system/") + QLatin1String(kUnitName);
}

QByteArray BootUnit::unitText(const QString& program)
{
    return QStringLiteral("# Written by orvo-service --install; removed by --uninstall.\n"
                          "[Unit]\n"
                          "Description=ORVO service supervisor\n"
                          "After=network.target\n"
                          "\n"
                          "[Service]\n"
                          "Type=simple\n"
                          "ExecStart=%1\n"
                          "Restart=on-failure\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=multi-user.target\n")
        .arg(quotedWord(program))
        .toUtf8();
}

Result BootUnit::systemctl(const QStringList& arguments)
{
    QStringList args;
    if (!root().isEmpty()) args << QStringLiteral("--root=") + root();
    args << arguments;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("systemctl"), args);
    if (!p.waitForStarted())
        return Result(OrvoError::FileNotFound, QStringLiteral("systemctl cannot be started"));
    if (!p.waitForFinished(kSystemctlTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return Result(OrvoError::Timeout,
                      QStringLiteral("systemctl %1 did not finish").arg(arguments.join(' ')));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return Result(OrvoError::GenFailure, QStringLiteral("systemctl %1 failed (exit %2): %3")
                                                 .arg(arguments.join(' '))
                                                 .arg(p.exitCode())
                                                 .arg(QString::fromLocal8Bit(p.readAll()).trimmed()));
    return {};
}

Result BootUnit::install(const QString& program)
{
    const QByteArray text = unitText(program);
    QFile current(unitPath());
    const bool same = current.open(QIODevice::ReadOnly) && current.readAll() == text;
    current.close();
    if (!same) {
        QDir().mkpath(QFileInfo(unitPath()).absolutePath());
        QSaveFile file(unitPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return Result(OrvoError::AccessDenied, QStringLiteral("cannot write %1").arg(unitPath()));
        QFile::setPermissions(unitPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // An offline root has no manager to reload.
        if (root().isEmpty())
            if (const Result rc = systemctl({QStringLiteral("daemon-reload")}); !rc.ok()) return rc;
    }
    return systemctl({QStringLiteral("enable"), QLatin1String(kUnitName)});
}

Result BootUnit::uninstall()
{
    if (!QFileInfo::exists(unitPath())) return {};
    const Result disabled = systemctl({QStringLiteral("disable"), QLatin1String(kUnitName)});
    if (!QFile::remove(unitPath()))
        return Result(OrvoError::AccessDenied, QStringLiteral("cannot remove %1").arg(unitPath()));
    if (root().isEmpty())
        if (const Result rc = systemctl({QStringLiteral("daemon-reload")}); !rc.ok() && disabled.ok())
            return rc;
    return disabled;
}

} // namespace OrvoPlatform
