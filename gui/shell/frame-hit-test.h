// Which part of the frameless main window a point is: the bottom sizing band
// and its corners, the caption's drag area, or plain client area. A press in a
// move or resize area hands the gesture to the window manager.
#pragma once

#include <QPoint>
#include <QSize>

enum class FrameArea
{
    Client,
    Caption,
    Bottom,
    BottomLeft,
    BottomRight,
};

inline constexpr int kFrameBand = 6;             // bottom sizing band and corner width
inline constexpr int kCaptionButtonsWidth = 170; // the caption's buttons, at its right end

// `pos` in window coordinates; `caption` is the caption bar's size (empty: no caption).
FrameArea frameHitTest(QPoint pos, QSize window, QSize caption);

// The edges a resize from `area` moves; none for Client and Caption.
Qt::Edges resizeEdges(FrameArea area);
