// Configuration files that carry keys and passwords are stored sealed to the
// account that wrote them: "ORVO1" followed by the user-key seal's blob.
#pragma once

#include <QByteArray>
#include <QString>

namespace OrvoProto {

// The five tag bytes every sealed blob begins with.
extern const QByteArray kSealTag;

// Seals `plain` for the calling account into `sealed` ("ORVO1" + blob).
// Returns false with `error` filled when sealing fails; callers then refuse to
// write, so a secret never lands on disk in the clear.
bool sealConfig(const QByteArray& plain, QByteArray* sealed, QString* error = nullptr);

// Data beginning with "ORVO1": the plain bytes, or empty when the blob is
// damaged or belongs to another account. Anything else is returned unchanged,
// so older plain files still load.
QByteArray unsealConfig(const QByteArray& stored);

} // namespace OrvoProto
