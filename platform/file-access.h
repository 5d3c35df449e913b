// Files the service shares with ordinary users: appends that never follow a
// symbolic link, and the file's access list (POSIX ACL) standing in for its DACL.
// Rights use the Windows file-right bits so reports read as they would there.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace OrvoPlatform {

namespace FileRights {
constexpr quint32 GenericRead = 0x120089;  // FILE_GENERIC_READ
constexpr quint32 GenericWrite = 0x120116; // FILE_GENERIC_WRITE
constexpr quint32 GenericExecute = 0x1200A0;
constexpr quint32 ReadData = 0x1;
constexpr quint32 WriteData = 0x2;
constexpr quint32 AppendData = 0x4;
constexpr quint32 Execute = 0x20;
} // namespace FileRights

// What stat(2) says of a file, for telling a rewrite: times in ns since the epoch.
struct FileStamp
{
    bool exists = false;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // the inode's last change (ctime)
    qint64 size = -1;
    bool operator==(const FileStamp&) const = default;
};

class FileAccess
{
public:
    // The stamp of `path` (links followed); `exists` false when it cannot be looked up.
    static FileStamp stamp(const QString& path);

    // Appends `bytes` with one write(2) on a file opened with O_NOFOLLOW
    // (created with `mode` when missing; its folder must exist). One call's
    // bytes never interleave with another writer's. Fails when the file cannot
    // be opened (a symbolic link included) or the write comes up short.
    static Result appendNoFollow(const QString& path, const QByteArray& bytes, int mode = 0644);

    // Creates `path` with `mode` when missing and gives an existing file that
    // mode, never through a symbolic link.
    static Result ensureFileMode(const QString& path, int mode);

    // Empties an existing file opened with O_NOFOLLOW; a missing file is left
    // missing (code 2) and a symbolic link in its place is refused.
    static Result truncateNoFollow(const QString& path);

    // True unless `path` belongs to the calling account and neither its group
    // nor others may write it (mode or access list); a missing file counts as
    // writable. For programs that a privileged service is about to run.
    static bool writableByOthers(const QString& path);

    // True when another account could replace `file`: the file or a folder
    // above it (links followed) is owned by someone other than root or the
    // caller, or is writable by group or others. A root-owned sticky folder
    // such as /tmp is no weak point, since nobody else may rename what lies in
    // it. `weakPoint` names the first path that fails.
    static bool replaceableByOthers(const QString& file, QString* weakPoint);

    // Replaces `path` as a whole (a new file renamed over it) with `bytes`,
    // readable and writable by its owner only; false when it cannot be written.
    static bool writeOwnerOnly(const QString& path, const QByteArray& bytes);

    // Puts on disk every file written so far on the file system that holds
    // `path` (a folder or a file): one sync for a batch of files written
    // without a sync of their own, then renamed into place.
    static Result syncFileSystem(const QString& path);
};

// The access list of one file, read, changed and written back as a whole.
// See acl(5).
class FileAcl
{
public:
    FileAcl() = default;
    ~FileAcl();
    FileAcl(const FileAcl&) = delete;
    FileAcl& operator=(const FileAcl&) = delete;

    // Reads the access list of `path` (a symbolic link is refused). Fails with
    // 2 when the file is missing, else with the Win32 code of the failing call.
    Result read(const QString& path);
    bool isValid() const { return acl != nullptr; }

    // The list in short text form ("u::rw-,g::r--,o::r--") into `out`; fails
    // with 87 when no list is held.
    Result text(QString* out) const;

    // Merges an allow entry for the local group `group` with `rights`
    // (FileRights bits): an existing entry for it gains the rights, else one is
    // added, and the mask is widened to let them through. Codes: 1332 unknown
    // group, else the failing call's.
    Result grantGroup(const QString& group, quint32 rights);

    // Writes the held list to `path`.
    Result write(const QString& path) const;

    // What members of `group` may do by this list when they are neither the
    // file's owner nor in its owning group, as FileRights bits; 1332 for an
    // unknown group.
    Result effectiveRights(const QString& group, quint32* rights) const;

private:
    void* acl = nullptr; // acl_t
};

} // namespace OrvoPlatform
