// See open(2) for O_NOFOLLOW, stat(2), syncfs(2), and acl_get_file(3), acl_set_file(3), acl_calc_mask(3).
#include "platform/file-access.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <QFile>
#include <QSaveFile>

#include <acl/libacl.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// The failing call's result; a missing file is "file not found" here.
Result lastFailure(const char* call)
{
    // errno is copied before anything else runs, because building the string and the Result below
    // may change it.
    const int err = errno;
    return Result::fromErrno(err == ENOENT ? int(OrvoError::FileNotFound) : win32FromErrno(err),
                             QLatin1String(call), err);
}

Result noGroup(const QString& group)
{
    return Result(OrvoError::NoneMapped, QStringLiteral("no group %1").arg(group));
}

Result noList()
{
    return Result(OrvoError::InvalidParameter, QStringLiteral("no access list held"));
}

int openNoFollow(const QString& path)
{
    // Read access is enough for both read() and write(): changing an access list through a
    // descriptor depends on owning the file, not on a writable descriptor.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

bool groupId(const QString& group, gid_t* gid)
{
    // getgrnam returns static storage that a later group lookup may overwrite, so the number is
    // copied out at once.
    const struct group* g = ::getgrnam(group.toLocal8Bit().constData());
    if (!g) return false;
    *gid = g->gr_gid;
    return true;
}

// acl_get_perm answers 1 for set, 0 for clear and -1 for an error, so an error counts as a missing
// right. For r-x the result is 0x120089 | 0x1200A0 = 0x1200A9.
quint32 rightsFromPerms(acl_permset_t perms)
{
    quint32 rights = 0;
    if (acl_get_perm(perms, ACL_READ) == 1) rights |= FileRights::GenericRead;
    if (acl_get_perm(perms, ACL_WRITE) == 1) rights |= FileRights::GenericWrite;
    if (acl_get_perm(perms, ACL_EXECUTE) == 1) rights |= FileRights::GenericExecute;
    return rights;
}

// The entry of `tag` (and for ACL_GROUP, of `gid`), or null.
acl_entry_t findEntry(acl_t acl, acl_tag_t tag, gid_t gid = 0)
{
    acl_entry_t entry;
    // acl_get_entry gives 1 while there is an entry, so both the end of the list and an error
    // finish the loop with null. The entry returned lives inside the list and must not outlast it.
    for (int id = ACL_FIRST_ENTRY; acl_get_entry(acl, id, &entry) == 1; id = ACL_NEXT_ENTRY) {
        acl_tag_t t;
        acl_get_tag_type(entry, &t);
        if (t != tag) continue;
        // ACL_OTHER and ACL_MASK occur at most once in a valid list, so the first hit settles
        // them; named groups share one tag and differ by their qualifier.
        if (tag != ACL_GROUP) return entry;
        const auto* q = static_cast<gid_t*>(acl_get_qualifier(entry));
        const bool match = q && *q == gid;
        // The qualifier is an allocated copy, which is why the comparison is done before it is
        // freed here.
        acl_free(const_cast<gid_t*>(q));
        if (match) return entry;
    }
    return nullptr;
}

quint32 entryRights(acl_entry_t entry)
{
    acl_permset_t perms;
    // A null entry gives 0, so callers can pass the result of findEntry straight in.
    return entry && acl_get_permset(entry, &perms) == 0 ? rightsFromPerms(perms) : 0;
}

} // namespace

Result FileAccess::ensureFileMode(const QString& path, int mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return lastFailure("open");
    // The mode given to open applies to a new file only and is cut by the umask: 0664 under umask
    // 022 creates 0644. fchmod then sets the exact mode in both cases. The failure is recorded
    // before close, which may change errno.
    const Result set = ::fchmod(fd, mode_t(mode)) == 0 ? Result() : lastFailure("fchmod");
    ::close(fd);
    return set;
}

Result FileAccess::appendNoFollow(const QString& path, const QByteArray& bytes, int mode)
{
    // Unlike in ensureFileMode, an existing file keeps its mode here, and a new one gets `mode`
    // less the umask.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return lastFailure("open");
    const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
    // After a short write the bytes that did fit stay in the file, so repeating the call with the
    // same data would append them twice.
    const Result written = n < 0               ? lastFailure("write")
                           : n == bytes.size() ? Result()
                                               : Result(OrvoError::GenFailure, QStringLiteral("short write"));
    ::close(fd);
    return written;
}

Result FileAccess::truncateNoFollow(const QString& path)
{
    // O_TRUNC empties the file within open itself, and without O_CREAT a missing file fails with
    // ENOENT.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return lastFailure("open");
    ::close(fd);
    return {};
}

bool FileAccess::writableByOthers(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return true;
    // On a file with an extended access list the group bits of st_mode show the mask, so a named
    // entry with effective write access shows up as S_IWGRP too.
    return st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool FileAccess::replaceableByOthers(const QString& file, QString* weakPoint)
{
    // With a null buffer realpath allocates the result, which is copied and freed. When it fails
    // because the file is missing, the path stays as given and the stat below reports it as the
    // weak point.
    char* resolved = ::realpath(QFile::encodeName(file).constData(), nullptr);
    QByteArray path = resolved ? QByteArray(resolved) : QFile::encodeName(file);
    ::free(resolved);
    const uid_t self = ::geteuid();
    for (;;) {
        struct stat st
        {
        };
        const bool known = ::stat(path.constData(), &st) == 0;
        const bool foreignOwner = known && st.st_uid != 0 && st.st_uid != self;
        const bool othersWrite = known && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // For a root-owned /tmp with mode 1777 othersWrite is true, but this is true as well, so
        // the walk goes on upwards.
        const bool rootSticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0;
        if (!known || foreignOwner || (othersWrite && !rootSticky)) {
            *weakPoint = QFile::decodeName(path);
            return true;
        }
        if (path == "/") return false;
        const qsizetype cut = path.lastIndexOf('/');
        // /opt/a goes to /opt and then to "/". For /opt the cut is 0 and left(0) would be empty,
        // hence the explicit root, which is still checked before the loop ends.
        path = cut <= 0 ? QByteArray("/") : path.left(cut);
    }
}

FileAcl::~FileAcl()
{
    if (acl) acl_free(acl);
}

// Both ends work on a descriptor opened without following a final link, so
// a link planted in the file's place is refused rather than changed.
Result FileAcl::read(const QString& path)
{
    // The old list is dropped first, so after a failed read the object holds none and isValid() is
    // false, rather than showing another file's list.
    if (acl) acl_free(acl);
    acl = nullptr;
    const int fd = openNoFollow(path);
    if (fd < 0) return lastFailure("open");
    acl = acl_get_fd(fd);
    const Result got = acl ? Result() : lastFailure("acl_get_fd");
    ::close(fd);
    return got;
}

Result FileAcl::text(QString* out) const
{
    if (!acl) return noList();
    char* t = acl_to_any_text(static_cast<acl_t>(acl), nullptr, ',', TEXT_ABBREVIATE);
    if (!t) return lastFailure("acl_to_any_text");
    *out = QString::fromLocal8Bit(t);
    acl_free(t);
    return {};
}

Result FileAcl::grantGroup(const QString& group, quint32 rights)
{
    gid_t gid;
    if (!groupId(group, &gid)) return noGroup(group);
    if (!acl) return noList();
    auto list = static_cast<acl_t>(acl);
    acl_entry_t entry = findEntry(list, ACL_GROUP, gid);
    const bool made =
        entry || (acl_create_entry(&list, &entry) == 0 && acl_set_tag_type(entry, ACL_GROUP) == 0 &&
                  acl_set_qualifier(entry, &gid) == 0);
    // Stored before the failure check, so the destructor frees the current list even when a step
    // failed.
    acl = list; // acl_create_entry may move the list
    if (!made) return lastFailure("acl_create_entry");
    acl_permset_t perms;
    acl_get_permset(entry, &perms);
    // Testing the single data bits also serves the generic values: 0x120116 & 0x2 is non-zero and
    // adds ACL_WRITE. AppendData alone adds nothing, and permissions already present are not taken
    // away.
    if (rights & FileRights::ReadData) acl_add_perm(perms, ACL_READ);
    if (rights & FileRights::WriteData) acl_add_perm(perms, ACL_WRITE);
    if (rights & FileRights::Execute) acl_add_perm(perms, ACL_EXECUTE);
    // The new mask is the union of the owning group and all named entries: r-- and rw- give rw-.
    // Other entries that a narrower mask held back gain their full rights too.
    const bool ok = acl_set_permset(entry, perms) == 0 && acl_calc_mask(&list) == 0;
    acl = list;
    return ok ? Result() : lastFailure("acl_calc_mask");
}

Result FileAcl::write(const QString& path) const
{
    if (!acl) return noList();
    const int fd = openNoFollow(path);
    if (fd < 0) return lastFailure("open");
    // The file's list is replaced as a whole, so changes made to it by others since read() are
    // lost.
    const Result set = acl_set_fd(fd, static_cast<acl_t>(acl)) == 0 ? Result() : lastFailure("acl_set_fd");
    ::close(fd);
    return set;
}

// A member that is neither the owner nor in the owning group gets its group's
// named entry limited by the mask, else the "other" entry.
Result FileAcl::effectiveRights(const QString& group, quint32* rights) const
{
    gid_t gid;
    if (!groupId(group, &gid)) return noGroup(group);
    if (!acl) return noList();
    auto list = static_cast<acl_t>(acl);
    acl_entry_t entry = findEntry(list, ACL_GROUP, gid);
    // The mask does not limit the "other" entry, so its rights are returned as they are.
    if (!entry) {
        *rights = entryRights(findEntry(list, ACL_OTHER));
        return {};
    }
    // An entry rw- (0x12019F) under a mask r-- (0x120089) leaves 0x120089. Without a mask entry,
    // ~0u lets all of the entry's bits through.
    acl_entry_t mask = findEntry(list, ACL_MASK);
    *rights = entryRights(entry) & (mask ? entryRights(mask) : ~0u);
    return {};
}

bool FileAccess::writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before the bytes are written, so the contents do not sit in the temporary file under
    // wider permissions. If the write falls short, commit is skipped and the old file stays.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return f.write(bytes) == bytes.size() && f.commit();
}

FileStamp FileAccess::stamp(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    constexpr qint64 kNs = 1000000000;
    // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005. The ctime also
    // shows a rewrite that kept the size and put the old modification time back.
    return {true, qint64(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec, qint64(st.st_size)};
}

Result FileAccess::syncFileSystem(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastFailure("open");
    const bool synced = ::syncfs(fd) == 0;
    // Kept because close may overwrite errno before the failure is reported.
    const int err = errno;
    ::close(fd);
    if (!synced) return Result::fromErrno(QStringLiteral("syncfs"), err);
    return {};
}

} // namespace OrvoPlatform
