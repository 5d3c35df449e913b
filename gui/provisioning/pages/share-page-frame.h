// The frame the share pages have in common: a 56 px header with the title
// between two 48 x 48 sides, and the painted page background holding a card
// whose body scrolls, with an optional footer under the scroll area; plus the
// labels and buttons the pages build from.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

// `left` and `right` are made 48 x 48; a null side becomes a transparent
// spacer. The title takes the room between them, centred.
QWidget* sharePageHeader(QWidget* left, QLabel* title, QWidget* right);

// The page: `header`, then the background with the card around `body`
// (scrolled in an area named `scrollName`, its viewport `viewportName`) and
// `footer` (may be null) under the scroll area. `areaOut` gets the area.
QWidget* sharePageFrame(QWidget* header, QWidget* body, QWidget* footer, const QString& scrollName,
                        const QString& viewportName, QScrollArea** areaOut);

// The title label of a page header: a fixed text wraps onto a second line
// when it is too wide; a title that names a server (`elide`) is cut instead.
QLabel* sharePageTitle(const QString& text, bool elide = false);

// A 48 x 48 header button with a catalogue icon at 24 px.
QToolButton* shareHeaderButton(int icon);

// A word-wrapped label in `colour` (themed), `px` and `weight`.
QLabel* shareText(const QString& text, int px, int weight, const char* colour);

// The accent pill with the share icon.
QPushButton* shareActionButton(const QString& text);

// The look of a labelled input field (makeFieldRow's frame) on these pages.
void styleShareField(QFrame* field);
