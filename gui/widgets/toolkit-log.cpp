#include "gui/widgets/toolkit-log.h"

namespace {
ToolkitLogSink& sink()
{
    static ToolkitLogSink writer;
    return writer;
}
} // namespace

void setToolkitLogSink(ToolkitLogSink writer)
{
    sink() = std::move(writer);
}

void toolkitLog(const QString& text)
{
    if (sink()) sink()(text);
}
