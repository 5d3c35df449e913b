// Fuzz target over the documents that arrive from outside: the first byte
// picks a subscription answer (usage header line, then the body), a backup
// document, an update manifest or the data cut into QR payload parts.
#include "gui/profiles/backup-document.h"
#include "gui/profiles/subscription-body.h"
#include "gui/provisioning/qr-payload.h"
#include "gui/shell/update-manifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

void subscription(const QByteArray& input)
{
    // An input without a line break is all header: nl is -1 then, and mid(nl + 1) would hand the
    // whole input over a second time as the body.
    const qsizetype nl = input.indexOf('\n');
    parseSubscriptionUserInfo(nl < 0 ? input : input.left(nl));
    int skipped = 0;
    const QStringList links =
        subscriptionLinks(subscriptionBodyText(nl < 0 ? QByteArray() : input.mid(nl + 1)), &skipped);
    if (skipped < 0) __builtin_trap();
    for (const QString& link : links)
        if (!link.contains(QLatin1String("://"))) __builtin_trap();
}

void backup(const QByteArray& input)
{
    const QJsonObject document = QJsonDocument::fromJson(input).object();
    if (checkBackupDocument(document) != BackupCheck::Valid) return;
    // Starts outside the accepted range, so a call that returns without setting it traps below; -1
    // passes even with no profiles.
    int active = -2;
    const QList<QJsonObject> profiles = backupProfiles(document, &active);
    if (active < -1 || active >= profiles.size()) __builtin_trap();
}

// No result is compared here. The calls only have to survive whatever fields the parser yields,
// with the version tried on either side of the comparison.
void manifest(const QByteArray& input)
{
    UpdateOffer offer{parseUpdateManifest(input)};
    isNewerVersion(offer.manifest.version, QStringLiteral("1.2.3"));
    isNewerVersion(QStringLiteral("1.2.3"), offer.manifest.version);
    isHttpsUrl(QUrl(offer.manifest.url));
    offer.title();
    offer.text();
}

// The parts, read back as the receiving side would, give the data again.
void qrParts(const QByteArray& input)
{
    const QStringList parts = qrChunks(input);
    // Empty input must give no parts, and any other input at least one.
    if (parts.size() > kMaxShareQrParts || (input.isEmpty() != parts.isEmpty())) __builtin_trap();
    QByteArray joined;
    for (int i = 0; i < parts.size(); ++i) {
        // Each part decodes to an 8-byte header and its share of the data: two bytes of magic, the
        // part count, the part's index, then the length, high byte first. A length of 300 reads 00
        // 00 01 2C.
        const QByteArray record = QByteArray::fromBase64(parts[i].toLatin1(), QByteArray::Base64UrlEncoding);
        if (record.size() < 8) __builtin_trap();
        const auto* r = reinterpret_cast<const uint8_t*>(record.constData());
        const int magic = int16_t(r[0] << 8 | r[1]);
        const uint32_t length = uint32_t(r[4]) << 24 | uint32_t(r[5]) << 16 | uint32_t(r[6]) << 8 | r[7];
        if (magic != kShareQrMagic || int8_t(r[2]) != parts.size() || int8_t(r[3]) != i ||
            length != uint32_t(record.size() - 8))
            __builtin_trap();
        joined += record.mid(8);
    }
    if (joined != input) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Text seeds can start with a digit: '0' to '3' give cases 0 to 3. Other bytes wrap, so '/'
    // becomes 255 and lands in case 3.
    switch (uint8_t(data[0] - '0') % 4) {
    case 0:
        subscription(rest);
        break;
    case 1:
        backup(rest);
        break;
    case 2:
        manifest(rest);
        break;
    default:
        qrParts(rest);
        break;
    }
    return 0;
}
