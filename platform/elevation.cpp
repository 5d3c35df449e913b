// See pkexec(1) and polkit(8); the authority's bus name is org.freedesktop.PolicyKit1.
#include "platform/elevation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// Belongs to root and only root may write it.
bool rootOnlyWritable(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool polkitAnswers(int timeoutMs)
{
    const QString name = QStringLiteral("orvo-elevation-probe");
    bool answers = false;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
            call << QStringLiteral("org.freedesktop.PolicyKit1");
            const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
            answers = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                      reply.arguments().constFirst().toBool();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return answers;
}

QString pkexecProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pkexec"));
}

} // namespace

bool Elevation::isAdministrator()
{
    return ::geteuid() == 0;
}

bool Elevation::promptAvailable(int timeoutMs)
{
    return !pkexecProgram().isEmpty() && polkitAnswers(timeoutMs);
}

QString Elevation::unsafeLocation(const QString& program)
{
    const QFileInfo info(program);
    if (!rootOnlyWritable(info.absoluteFilePath())) return info.absoluteFilePath();
    if (!rootOnlyWritable(info.absolutePath())) return info.absolutePath();
    return {};
}

Elevation::Result Elevation::startElevated(const QString& program, const QStringList& args,
                                           const QString& workDir, QString* why)
{
    const QString weak = unsafeLocation(program);
    if (!weak.isEmpty()) {
        *why = weak;
        return Result::UnsafeLocation;
    }
    QString launcher = program;
    QStringList arguments = args;
    if (!isAdministrator()) {
        if (!promptAvailable()) {
            *why = QStringLiteral("no polkit authority or pkexec to ask for administrator rights");
            return Result::Refused;
        }
        launcher = pkexecProgram();
        arguments.prepend(QFileInfo(program).absoluteFilePath());
    }
    if (QProcess::startDetached(launcher, arguments, workDir)) return Result::Started;
    *why = QStringLiteral("cannot start %1").arg(launcher);
    return Result::Failed;
}

} // namespace OrvoPlatform
