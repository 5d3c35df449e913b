// The frame about two dozen pages share: a 56 px header with a back arrow and
// a centred title over a scrolling body on a painted background card; the
// header alone for the settings menu; and the small layout helpers the page
// and sheet builders use.
#pragma once

#include <QString>

class QLabel;
class QLayout;
class QScrollArea;
class QToolButton;
class QWidget;
struct ToolkitHost;

// The page around `body`. The body's first LuxSheet (anywhere below it), when
// it has one, becomes the scrolling card; else the body scrolls inside a new
// card and `scrollOut` gets that scroll area. `footer` sits under the
// background; `headerRight` (else a 48 x 48 spacer) balances the back arrow;
// `titleOut` gets the title label. Every pointer argument may be null.
QWidget* buildSubPage(const ToolkitHost& host, const QString& title, QWidget* body, QWidget* footer,
                      int bottomMargin, int panelTop, int extraTop, QLabel** titleOut, QWidget* headerRight,
                      QScrollArea** scrollOut);

// A 56 px header: with `back` at 0 or above the back arrow, the title (elided
// to 284 px) and a balancing spacer; below 0 the title alone with 16 px sides.
QWidget* pageHeader(const ToolkitHost& host, const QString& title, int back);

// The 48 x 48 left arrow of page headers; a click goes back.
QToolButton* backArrowButton(const ToolkitHost& host);

// Adds a stretch at the end of the page's vertical layout unless it, or a
// vertical layout below the page, already has an item of stretch 1 or more.
void ensureTrailingStretch(QWidget* page);

// Takes the first two items off the layout; widgets go later, the rest at once.
void emptyLayout(QLayout* layout);

// Takes every item out of `layout` and its nested layouts; widgets are hidden and deleted later.
void clearLayout(QLayout* layout);
