// How the set-up page reads a run's "[ORVO]" progress lines: the step list, the
// step a line moves to, the bar's target and the clock text.
#pragma once

#include <QString>
#include <QStringList>

namespace SetupProgress {

// Install: five steps; removal: three.
QStringList installSteps(bool removal);

// The step a line sets, or -1 when it moves nothing. Set, not raised.
int stepForLine(const QString& line, bool removal);

// The fraction the bar creeps toward at a step (never 1).
double progressTarget(int step);

// "m:ss", minutes unpadded.
QString elapsedText(qint64 elapsedMs);

} // namespace SetupProgress
