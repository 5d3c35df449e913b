/*
 * Prints a message as a Qt warning; the debug stream puts each string in quotes and escapes its
 * control characters.
 */
#include "service/core/service-log-sink.h"

#include <QDateTime>
#include <QDebug>

namespace OrvoService {

void serviceLogSink(const QString& message)
{
    qWarning() << QDateTime::currentDateTime().toString(Qt::ISODate) << message;
}

} // namespace OrvoService
