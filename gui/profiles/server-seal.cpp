#include "gui/profiles/server-seal.h"

bool sealServerBytes(const QByteArray& plain, QByteArray* sealed, QString* error)
{
    Q_UNUSED(plain);
    Q_UNUSED(sealed);
    *error = QStringLiteral("sealing is not available");
    return false;
}

QByteArray unsealServerBytes(const QByteArray& data)
{
    if (data.startsWith("ORVO1")) return {};
    return data;
}
