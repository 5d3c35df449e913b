// Two-way choices as a rounded 48 px bar of equal cells with a sliding accent
// outline on the chosen one. The page that owns the bar decides the selection
// and styles the cells when it refreshes.
#pragma once

#include <QStringList>

#include <functional>

class QFrame;
class QWidget;
class SegCell;

// A bar with one cell per label. A click runs onSelect(index), then restyles
// the first two cells (selected = the one clicked); the cells are captured
// here, so the pointers a caller passed may go away. firstOut and secondOut
// receive the first two cells when given.
QFrame* makeSegmented(const QStringList& labels, SegCell** firstOut, SegCell** secondOut,
                      std::function<void(int)> onSelect);

// Styles a cell; for the chosen one records it on the bar and slides the
// outline there. The first call on a bar creates the outline over its cell.
void styleSegment(QWidget* cell, bool selected);
