// The rows of the settings-like pages: the general row (icon, title, subtitle,
// trailing widget), the plain clickable row, the trailing chevrons and the
// pass that names a list's rows for their hover look. Rows come back without
// a parent; hover, press, click and relayout run in the window's event filter,
// which the builders register the rows with.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QObject;
class QWidget;
struct ToolkitHost;

// The general row: at least 56 px high, 16 px side margins (less a chevron
// slot's inset on the right), a 24 x 24 icon when `icon` is not
// null, the title (a title colour of tc(250,250,250) draws as
// tc(228,228,231)), the subtitle when not empty (handed back through
// `subtitleOut`), the trailing widget. With `onClick` the row is clickable.
QFrame* makeRow(const ToolkitHost& host, const QPixmap& icon, const QString& title, const QString& subtitle,
                QWidget* trailing, std::function<void()> onClick, const QColor& titleColour,
                QLabel** subtitleOut = nullptr);

// A plainer clickable row: no icon, no minimum height, the title colour as given.
QFrame* clickRow(const ToolkitHost& host, const QString& title, const QString& subtitle, QWidget* trailing,
                 std::function<void()> onClick, const QColor& titleColour);

// The text width a row's labels wrap to: makeRow's (with `icon`) or clickRow's
// for a row `rowWidth` wide with a trailing widget `trailingWidth` wide (or
// none when negative); never below 40.
int makeRowTextWidth(int rowWidth, bool icon, int trailingWidth);
int clickRowTextWidth(int rowWidth, int trailingWidth);

// The 48 x 48 chevron-right of rows that open a page; it carries the row's
// hover and press veil.
QLabel* chevronSlot();
// The 28 x 28 variant of the servers list and the settings menu.
QLabel* chevronSlotSmall();

// How far the icon of a chevron slot sits inside the slot (0 for any other
// widget). Rows give that much less right margin to a chevron slot, so its
// icon, not its hover veil, ends on the axis of toggles and values.
int chevronInset(const QWidget* trailing);

// A row inside content that already pads its right side by `padding` gives
// up as much of its own right margin (never below 0), so its trailing
// control stays on the axis of the rows of unpadded content.
void fitRowIntoPadding(QFrame* row, int padding);

// Names every row frame among the direct items of `layout` (a frame taller
// than 2 px: separator lines are skipped) "orvoRow" and installs `filter`.
void installRowFilter(QObject* filter, QBoxLayout* layout);
