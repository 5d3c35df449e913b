// Preparing scroll areas the application's way: no native bar, the fading
// indicator and smooth scrolling; and a 16 px right margin kept free for the
// indicator only while the content can scroll, unless the content pads itself.
#pragma once

class QScrollArea;
class QWidget;
struct ToolkitHost;

// Native vertical bar off, the window's filter on the viewport, a
// FadeScrollBar (one per area, however often this runs) and smooth scrolling.
void wearFadeScrollBar(const ToolkitHost& host, QScrollArea* area);

// The vertical range starts at 0..0; every range change gives the content a
// right margin of 16 while it can scroll, else 0.
void polishScrollArea(QScrollArea* area);

// The margin rule itself, run on every range change.
void scrollMarginSlot(QScrollArea* area);

// A content property: content centred on the page's axis keeps no margin
// (the indicator passes over its own inner margin), so it stays centred
// under the page's title when it scrolls.
inline constexpr char kCentredContent[] = "orvoCentredContent";

// A content property: content whose rows keep 16 px clear on the right
// already keeps no margin either; the indicator passes over that padding, and
// the rows keep one right-hand axis whether the content scrolls or not.
inline constexpr char kPaddedContent[] = "orvoPaddedContent";

QScrollArea* newScrollArea(QWidget* parent);
