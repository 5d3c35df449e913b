#include "common/sealed-blob.h"

#include "platform/user-key-seal.h"

namespace OrvoProto {

const QByteArray kSealTag = QByteArrayLiteral("ORVO1");

bool sealConfig(const QByteArray& plain, QByteArray* sealed, QString* error)
{
    QByteArray blob;
    if (const OrvoPlatform::Result made = OrvoPlatform::UserKeySeal().sealBlob(plain, &blob); !made.ok()) {
        if (error) *error = made.text();
        return false;
    }
    *sealed = kSealTag + blob;
    return true;
}

QByteArray unsealConfig(const QByteArray& stored)
{
    if (!stored.startsWith(kSealTag)) return stored;
    QByteArray plain;
    if (!OrvoPlatform::UserKeySeal().open(stored.mid(kSealTag.size()), &plain)) return {};
    return plain;
}

} // namespace OrvoProto
