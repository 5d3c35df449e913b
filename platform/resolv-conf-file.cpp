/*
 * Swaps the resolver configuration for one that names the tunnel's servers, and puts the original
 * back later. takeOver() first stores what was there (link target, content and mode) in a sealed
 * file, then writes its own text, which begins with a mark. restore() reads that copy and acts
 * only if the mark is still at the start of the file. The kept file is the only record that a
 * takeover is in force, so it carries over to a new process. Replacements go through a temporary
 * and a rename.
 */
#include "platform/resolv-conf-file.h"

#include "platform/error-codes.h"
#include "platform/paths.h"
#include "platform/user-key-seal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// An unreadable file and an empty one both give empty bytes; `ok` tells them apart.
QByteArray readAll(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok) *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

Result writeFd(int fd, const QByteArray& bytes, const QString& call)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Result::fromErrno(call, errno);
        // write() may take only part of the bytes, so the loop goes on from where it stopped.
        done += n;
    }
    return {};
}

// In place, for a file that is a mount point and so cannot be renamed over.
Result rewriteInPlace(const QByteArray& path, const QByteArray& bytes)
{
    // There is no O_CREAT, so the file must exist, and O_NOFOLLOW makes a symlink here an error.
    // Readers can see a short file until the write ends.
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Result::fromErrno(QStringLiteral("open(%1)").arg(QString::fromLocal8Bit(path)), errno);
    Result rc = writeFd(fd, bytes, QStringLiteral("write"));
    if (rc.ok() && ::fsync(fd) != 0) rc = Result::fromErrno(QStringLiteral("fsync"), errno);
    ::close(fd);
    return rc;
}

// A temporary beside the file, renamed over it: readers see the old or the new file.
Result replaceFile(const QString& target, const QByteArray& bytes, quint32 mode)
{
    const QByteArray path = QFile::encodeName(target);
    // The temporary sits in the target's own folder because rename() cannot cross file systems.
    // For /etc/resolv.conf and process 42 it is /etc/.resolv.conf.orvo-42.
    const QByteArray temp =
        QFile::encodeName(QFileInfo(target).absolutePath() +
                          QStringLiteral("/.%1.orvo-%2").arg(QFileInfo(target).fileName()).arg(::getpid()));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::fromErrno(QStringLiteral("open(%1)").arg(QString::fromLocal8Bit(temp)), errno);
    Result rc = writeFd(fd, bytes, QStringLiteral("write"));
    // The file is private while it is being filled; fchmod() then sets the exact mode, which the
    // umask does not reduce.
    if (rc.ok() && ::fchmod(fd, mode_t(mode & 07777)) != 0)
        rc = Result::fromErrno(QStringLiteral("fchmod"), errno);
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // empty file.
    if (rc.ok() && ::fsync(fd) != 0) rc = Result::fromErrno(QStringLiteral("fsync"), errno);
    ::close(fd);
    if (rc.ok() && ::rename(temp.constData(), path.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        // rename() gives EBUSY when the target is a mount point, as with a bind-mounted file in a
        // container. The file then keeps its own mode.
        if (err == EBUSY || err == EXDEV) return rewriteInPlace(path, bytes);
        return Result::fromErrno(QStringLiteral("rename(%1)").arg(target), err);
    }
    if (!rc.ok()) ::unlink(temp.constData());
    return rc;
}

Result replaceWithSymlink(const QString& target, const QString& linkTo)
{
    const QByteArray path = QFile::encodeName(target);
    // A link left over under this name would make symlink() fail with EEXIST, so it is removed
    // first.
    const QByteArray temp = path + ".orvo-link";
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(linkTo).constData(), temp.constData()) != 0)
        return Result::fromErrno(QStringLiteral("symlink(%1)").arg(linkTo), errno);
    if (::rename(temp.constData(), path.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return Result::fromErrno(QStringLiteral("rename(%1)").arg(target), err);
    }
    return {};
}

} // namespace

ResolvConfFile::ResolvConfFile(const QString& path, const QString& keptPath)
    : filePath(path),
      keptFile(keptPath.isEmpty() ? programDataDir() + QStringLiteral("/resolv-conf-original.sealed")
                                  : keptPath)
{
}

// What the machine would have without the tunnel: the kept content while our text is in place,
// otherwise the file as it stands.
QByteArray ResolvConfFile::machineContent() const
{
    const QByteArray now = readAll(filePath);
    return now.startsWith(kMark) && holdsOriginal() ? originalContent() : now;
}

bool ResolvConfFile::pointsIntoResolved() const
{
    const QFileInfo info(filePath);
    if (!info.isSymLink()) return false;
    // A link in /etc to ../run/systemd/resolve/stub-resolv.conf becomes
    // /run/systemd/resolve/stub-resolv.conf. Only this one link is followed, and the target need
    // not exist.
    const QString target = QDir::cleanPath(info.absoluteDir().absoluteFilePath(info.symLinkTarget()));
    return target.startsWith(QLatin1String("/run/systemd/resolve/"));
}

bool ResolvConfFile::holdsOriginal() const
{
    return QFileInfo::exists(keptFile);
}

// Empty also when nothing is kept or the kept file does not open.
QByteArray ResolvConfFile::originalContent() const
{
    Original original;
    return readKept(&original) ? original.content : QByteArray();
}

bool ResolvConfFile::readKept(Original* original) const
{
    bool ok = false;
    const QByteArray sealed = readAll(keptFile, &ok);
    QByteArray plain;
    if (!ok || !UserKeySeal().open(sealed, &plain)) return false;
    const QJsonObject o = QJsonDocument::fromJson(plain).object();
    original->existed = o.value(QLatin1String("existed")).toBool();
    original->symlinkTarget = o.value(QLatin1String("symlinkTarget")).toString();
    original->content = QByteArray::fromBase64(o.value(QLatin1String("content")).toString().toLatin1());
    original->mode = quint32(o.value(QLatin1String("mode")).toInt(0644));
    return true;
}

// Seals the record as JSON; readKept() must use the same keys. The content is in base64 because a
// JSON string cannot hold arbitrary bytes.
Result ResolvConfFile::keep(const Original& original) const
{
    const QJsonObject o{{"existed", original.existed},
                        {"symlinkTarget", original.symlinkTarget},
                        {"content", QString::fromLatin1(original.content.toBase64())},
                        {"mode", int(original.mode)}};
    QByteArray sealed;
    if (const Result rc = UserKeySeal().sealBlob(QJsonDocument(o).toJson(QJsonDocument::Compact), &sealed);
        !rc.ok())
        return rc;
    if (const Result rc = ensureDir(QFileInfo(keptFile).absolutePath()); !rc.ok()) return rc;
    // QSaveFile puts the new file in place only at commit(), so a failed write leaves no partial
    // record under this name.
    QSaveFile file(keptFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(sealed) != sealed.size() || !file.commit())
        return Result(OrvoError::GenFailure, QStringLiteral("cannot write %1").arg(keptFile));
    QFile::setPermissions(keptFile, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

Result ResolvConfFile::takeOver(const QStringList& servers)
{
    // A second call, for example with other servers, must not store our own text as the original.
    if (!holdsOriginal()) {
        Original original;
        const QFileInfo info(filePath);
        struct stat st = {};
        // lstat() looks at the link itself, so a dangling symlink still counts as existing.
        original.existed = ::lstat(QFile::encodeName(filePath).constData(), &st) == 0;
        if (info.isSymLink()) {
            char buf[4096];
            // The raw link text is needed here: symLinkTarget() returns an absolute path, and a
            // relative link would not come back as it was.
            const ssize_t n = ::readlink(QFile::encodeName(filePath).constData(), buf, sizeof buf - 1);
            if (n > 0) original.symlinkTarget = QFile::decodeName(QByteArray(buf, int(n)));
        }
        if (original.existed && !info.isSymLink()) original.mode = st.st_mode & 07777;
        original.content = readAll(filePath);
        // The original must be stored before the file is touched; if that fails, nothing has been
        // changed.
        if (const Result rc = keep(original); !rc.ok()) return rc;
    }
    QByteArray text =
        QByteArray(kMark) + " written while the tunnel is up; the original returns when it ends\n";
    for (const QString& server : servers)
        text += "nameserver " + server.toLatin1() + '\n';
    // The rename replaces a symlink itself: its target stays untouched.
    return replaceFile(filePath, text, 0644);
}

Result ResolvConfFile::restore()
{
    Original original;
    if (!holdsOriginal()) return {};
    if (!readKept(&original)) {
        QFile::remove(keptFile);
        return Result(OrvoError::GenFailure, QStringLiteral("the kept resolv.conf does not open"));
    }
    const QFileInfo now(filePath);
    // If another program has rewritten the file or turned it into a link meanwhile, its version
    // stays and only the kept copy is removed.
    const bool ours = now.exists() && !now.isSymLink() && readAll(filePath).startsWith(kMark);
    Result rc;
    if (ours) {
        // The link case is tested first because `existed` is true for a symlink as well. If there
        // was no file before, ours is deleted.
        if (!original.symlinkTarget.isEmpty())
            rc = replaceWithSymlink(filePath, original.symlinkTarget);
        else if (original.existed)
            rc = replaceFile(filePath, original.content, original.mode);
        else if (::unlink(QFile::encodeName(filePath).constData()) != 0)
            rc = Result::fromErrno(QStringLiteral("unlink(%1)").arg(filePath), errno);
    }
    // After a failure the kept file stays, so restore() can be tried again.
    if (rc.ok()) QFile::remove(keptFile);
    return rc;
}

} // namespace OrvoPlatform
