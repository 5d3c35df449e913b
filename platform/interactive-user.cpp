// logind keeps one record per signed-in account in /run/systemd/users/<uid>;
// sd_booted(3) takes /run/systemd/system as the sign that systemd (and so
// logind) runs.
#include "platform/interactive-user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OrvoPlatform {

namespace {

QByteArray readSmall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Reads at most 64 KiB. A file that cannot be opened gives empty bytes, which the parsers take
    // as no state or no settings.
    return file.read(64 << 10);
}

} // namespace

bool InteractiveUser::allows(uint uid, const Facts& facts)
{
    if (uid == 0) return true;
    // While logind runs its state alone decides: an account within the UID range but with an empty
    // or other state is refused.
    if (facts.logindRunning)
        return facts.sessionState == QLatin1String("active") || facts.sessionState == QLatin1String("online");
    return uid >= facts.uidMin && uid <= facts.uidMax;
}

InteractiveUser::Facts InteractiveUser::read(uint uid, const QString& root)
{
    const QDir base(root);
    Facts facts;
    facts.logindRunning = QFileInfo(base.filePath(QStringLiteral("run/systemd/system"))).isDir() &&
                          QFileInfo(base.filePath(QStringLiteral("run/systemd/users"))).isDir();
    // One source is read, matching the branch that allows() will take.
    if (facts.logindRunning)
        facts.sessionState =
            parseUserState(readSmall(base.filePath(QStringLiteral("run/systemd/users/%1").arg(uid))));
    else
        parseLoginDefs(readSmall(base.filePath(QStringLiteral("etc/login.defs"))), &facts);
    return facts;
}

bool InteractiveUser::isInteractive(uint uid)
{
    const QString root = qEnvironmentVariable("ORVO_LOGIN_ROOT", QStringLiteral("/"));
    return allows(uid, read(uid, root));
}

void InteractiveUser::parseLoginDefs(const QByteArray& text, Facts* facts)
{
    for (const QByteArray& raw : text.split('\n')) {
        // simplified() turns tabs and runs of blanks into single spaces, so "UID_MIN   1000"
        // splits into two words. Values that are not plain unsigned numbers are skipped, a later
        // line overrides an earlier one, and a missing key leaves its field as it was.
        const QList<QByteArray> words = raw.simplified().split(' ');
        if (words.size() < 2) continue;
        bool ok = false;
        const uint value = words.at(1).toUInt(&ok);
        if (!ok) continue;
        if (words.at(0) == "UID_MIN") facts->uidMin = value;
        if (words.at(0) == "UID_MAX") facts->uidMax = value;
    }
}

QString InteractiveUser::parseUserState(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        // The first match wins: "STATE=active" gives "active". No such line gives an empty state,
        // which allows() refuses.
        if (line.startsWith("STATE=")) return QString::fromUtf8(line.mid(6).trimmed());
    }
    return {};
}

} // namespace OrvoPlatform
