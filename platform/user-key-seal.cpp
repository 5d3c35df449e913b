// See crypto_aead_xchacha20poly1305_ietf_encrypt in the libsodium manual and open(2).
#include "platform/user-key-seal.h"

#include "platform/error-codes.h"
#include "platform/paths.h"
#include "platform/win32-error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

constexpr int kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr int kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(kKeyBytes == 32 && kNonceBytes == 24 && kTagBytes == 16);

// Bound to the tag so a blob cannot be passed off as another format's.
const QByteArray kAssociated = QByteArrayLiteral("ORVO1");

QString defaultKeyFile()
{
    if (::geteuid() == 0) return programDataDir() + QStringLiteral("/private/seal.key");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/orvo/seal.key");
}

// "<call> <path>: <strerror>" with the code of errno.
Result callOn(const char* call, const QString& path, int err = errno)
{
    return Result(
        win32FromErrno(err),
        QStringLiteral("%1 %2: %3").arg(QLatin1String(call), path, QString::fromLocal8Bit(strerror(err))));
}

// A key is only trusted when it is ours alone; a file that others can read or
// replace would make the seal worthless.
bool privateKeyFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
           st.st_size == kKeyBytes;
}

// The keys read so far in this process, each with the file's identity as it
// was read: a unseal of thousands of server files reads the key once. Any
// change to the file (a rewrite, a new mode or owner, another file in its
// place) changes its inode or times, and the key is read again.
class KeyCache
{
public:
    ~KeyCache()
    {
        for (Entry& entry : entries)
            sodium_memzero(entry.key, sizeof entry.key);
    }
    bool find(const QString& path, const struct stat& st, unsigned char* key)
    {
        const QMutexLocker locked(&lock);
        for (const Entry& entry : std::as_const(entries)) {
            if (entry.path != path || !sameFile(entry.st, st)) continue;
            std::memcpy(key, entry.key, kKeyBytes);
            return true;
        }
        return false;
    }
    void keep(const QString& path, const struct stat& st, const unsigned char* key)
    {
        const QMutexLocker locked(&lock);
        for (Entry& entry : entries) {
            if (entry.path != path) continue;
            entry.st = st;
            std::memcpy(entry.key, key, kKeyBytes);
            return;
        }
        entries.append(Entry{path, st, {}});
        std::memcpy(entries.last().key, key, kKeyBytes);
    }

private:
    struct Entry
    {
        QString path;
        struct stat st;
        unsigned char key[kKeyBytes];
    };
    static bool sameFile(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mode == b.st_mode && a.st_uid == b.st_uid && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
               a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
               a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

    QMutex lock;
    QList<Entry> entries;
};

KeyCache& keyCache()
{
    static KeyCache cache;
    return cache;
}

Result readKey(const QString& path, unsigned char* key)
{
    const QByteArray name = QFile::encodeName(path);
    // The checks hold on every use; only the reading is spared.
    struct stat seen
    {
    };
    if (::lstat(name.constData(), &seen) == 0 && privateKeyFile(seen) && keyCache().find(path, seen, key))
        return {};
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return callOn("open", path);
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0 && privateKeyFile(st);
    ok = ok && ::read(fd, key, kKeyBytes) == kKeyBytes;
    ::close(fd);
    if (!ok)
        return Result(OrvoError::AccessDenied,
                      QStringLiteral("seal key %1 is not a private 32-byte key").arg(path));
    keyCache().keep(path, st, key);
    return {};
}

Result makeFolder(const QString& dir)
{
    if (const Result made = ensureDir(dir); !made.ok()) return made;
    if (::chmod(QFile::encodeName(dir).constData(), 0700) != 0) return callOn("chmod", dir);
    return {};
}

// Writes a fresh key beside the final name and links it into place, so two
// first users racing each other end up sharing whichever key landed first.
Result createKey(const QString& path)
{
    if (const Result made = makeFolder(QFileInfo(path).absolutePath()); !made.ok()) return made;
    unsigned char key[kKeyBytes];
    randombytes_buf(key, sizeof key);
    const QByteArray temp = QFile::encodeName(
        path + QStringLiteral(".%1-%2.new").arg(::getpid()).arg(randombytes_random(), 8, 16));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return callOn("open", QFile::decodeName(temp));
    const bool written = ::write(fd, key, sizeof key) == kKeyBytes && ::fsync(fd) == 0;
    ::close(fd);
    sodium_memzero(key, sizeof key);
    const bool linked =
        written && (::link(temp.constData(), QFile::encodeName(path).constData()) == 0 || errno == EEXIST);
    const Result linkError = callOn("link", path);
    ::unlink(temp.constData());
    if (!written) return Result(OrvoError::GenFailure, QStringLiteral("cannot write seal key %1").arg(path));
    if (!linked) return linkError;
    return {};
}

Result loadOrCreateKey(const QString& path, unsigned char* key)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        if (const Result created = createKey(path); !created.ok()) return created;
    }
    return readKey(path, key);
}

} // namespace

UserKeySeal::UserKeySeal() : keyPath(defaultKeyFile()) {}

UserKeySeal::UserKeySeal(const QString& keyFile) : keyPath(keyFile) {}

bool UserKeySeal::seal(const QByteArray& plain, QByteArray* sealed, QString* error) const
{
    const Result made = sealBlob(plain, sealed);
    if (!made.ok() && error) *error = made.text();
    return made.ok();
}

Result UserKeySeal::sealBlob(const QByteArray& plain, QByteArray* sealed) const
{
    if (sodium_init() < 0) return Result(OrvoError::GenFailure, QStringLiteral("sodium_init failed"));
    unsigned char key[kKeyBytes];
    if (const Result loaded = loadOrCreateKey(keyPath, key); !loaded.ok()) return loaded;
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long cipherLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceBytes, &cipherLen, reinterpret_cast<const unsigned char*>(plain.constData()),
        quint64(plain.size()), reinterpret_cast<const unsigned char*>(kAssociated.constData()),
        quint64(kAssociated.size()), nullptr, nonce, key);
    sodium_memzero(key, sizeof key);
    *sealed = out;
    return {};
}

bool UserKeySeal::open(const QByteArray& sealed, QByteArray* plain) const
{
    if (sodium_init() < 0 || sealed.size() < kNonceBytes + kTagBytes) return false;
    unsigned char key[kKeyBytes];
    if (!readKey(keyPath, key).ok()) return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray out(sealed.size() - kNonceBytes - kTagBytes, Qt::Uninitialized);
    unsigned long long plainLen = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(out.data()), &plainLen, nullptr, nonce + kNonceBytes,
        quint64(sealed.size() - kNonceBytes), reinterpret_cast<const unsigned char*>(kAssociated.constData()),
        quint64(kAssociated.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) return false;
    *plain = out;
    return true;
}

} // namespace OrvoPlatform
