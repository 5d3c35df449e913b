// Diagnostics of the toolkit's widgets (drawer gestures, the circle's font) go
// to the interface's boot log, which lives above this library: the start-up
// hands its writer in once, and until then the lines are dropped.
#pragma once

#include <QString>

#include <functional>

using ToolkitLogSink = std::function<void(const QString&)>;

// Replaces the writer; an empty one drops the lines again.
void setToolkitLogSink(ToolkitLogSink sink);

// One line through the writer, when there is one.
void toolkitLog(const QString& text);
