// The one door between server files and the user-scope seal: every server
// file is written and read through these two.
#pragma once

#include <QByteArray>
#include <QString>

// "ORVO1" and the sealed form of `plain` in `sealed`. False with `error` when
// sealing fails: a server file holds keys, so it is never written in the clear.
bool sealServerBytes(const QByteArray& plain, QByteArray* sealed, QString* error);

// The plain bytes of sealed data; data without the tag passes unchanged (old
// plain files); a blob that does not open (another user's key) gives empty data.
QByteArray unsealServerBytes(const QByteArray& data);
