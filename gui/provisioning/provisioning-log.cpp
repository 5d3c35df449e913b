#include "gui/provisioning/provisioning-log.h"

namespace OrvoProvisioning {

namespace {

LogSink& sink()
{
    static LogSink current;
    return current;
}

} // namespace

void setLogSink(LogSink next)
{
    sink() = std::move(next);
}

void log(const QString& line)
{
    if (sink()) sink()(line);
}

} // namespace OrvoProvisioning
