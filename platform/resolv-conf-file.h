// /etc/resolv.conf while a tunnel is up, on machines without systemd-resolved:
// the service writes the tunnel's name servers into it and keeps the original
// (its bytes, or the target of the symlink it was) sealed in the program-data
// folder, so that every way down, and the next start after a crash, puts it back.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace OrvoPlatform {

class ResolvConfFile
{
public:
    // First line of every file we write; a file without it is not ours.
    static constexpr const char* kMark = "# ORVO:";

    // The original is kept in `keptPath`, by default <programData>/resolv-conf-original.sealed.
    explicit ResolvConfFile(const QString& path = QStringLiteral("/etc/resolv.conf"),
                            const QString& keptPath = QString());

    const QString& path() const { return filePath; }

    // The file is a symlink into systemd-resolved's run folder: resolved owns it.
    bool pointsIntoResolved() const;
    // Keeps the original (once, until restore) and writes `servers`. The write
    // replaces the file in one rename; a file that is a mount point of its own
    // (a container's bind-mounted resolv.conf) is rewritten in place.
    Result takeOver(const QStringList& servers);
    // Puts the kept original back and forgets it; nothing kept: nothing to do.
    // A file someone else rewrote meanwhile is left as it is.
    Result restore();
    // An original is kept (a tunnel is up, or one ended without restoring).
    bool holdsOriginal() const;
    // The kept original's bytes (of its target, for a symlink); empty when none.
    QByteArray originalContent() const;
    // The file as the machine had it: the kept original while ours is in place.
    QByteArray machineContent() const;

private:
    struct Original
    {
        bool existed = false;
        QString symlinkTarget;
        QByteArray content;
        quint32 mode = 0644;
    };
    bool readKept(Original* original) const;
    Result keep(const Original& original) const;

    QString filePath;
    QString keptFile;
};

} // namespace OrvoPlatform
