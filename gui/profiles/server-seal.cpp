/*
 * Both functions pass their arguments straight to OrvoProto and return its result unchanged.
 */
#include "gui/profiles/server-seal.h"

#include "common/sealed-blob.h"

bool sealServerBytes(const QByteArray& plain, QByteArray* sealed, QString* error)
{
    return OrvoProto::sealConfig(plain, sealed, error);
}

QByteArray unsealServerBytes(const QByteArray& data)
{
    return OrvoProto::unsealConfig(data);
}
