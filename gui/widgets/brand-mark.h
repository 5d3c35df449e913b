// The caption's brand: the monogram "O" on the logo tile and the word "ORVO",
// as outlines in the caption's own coordinates. They are Inter Bold, 10 px and
// 12 px letter-spaced by 3, set where the caption's text used to put them, on
// whole pixels and with the cap height on the grid as the hinted text was.
// Drawn as text, they loaded a bold face that nothing else on the first frame
// uses, which cost that frame more than the rest of the caption.
#pragma once

#include <QPainterPath>

const QPainterPath& brandMonogramPath();
const QPainterPath& brandWordPath();
