// The cards and fields of the settings-like pages: the dropdown row, the
// labelled input field, the info card, the badge card and the muted value
// caption. Each comes back without a parent; the dropdown and the field are
// registered with the window's event filter (click, focus look).
#pragma once

#include <QString>

#include <functional>

class ElideLabel;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;
struct ToolkitHost;

// A "ddRow" frame: the caption over the value ("—" until the caller sets it
// through `valueOut`) and a chevron-down; a release runs `onClick`. Its look is
// the application style sheet's (hover, and "pressed" while held).
QFrame* makeDropdownRow(const ToolkitHost& host, const QString& caption, ElideLabel** valueOut,
                        std::function<void()> onClick);

// A 64 px "portField" frame: the caption over a borderless edit (at most
// `maxLength` characters when above 0), handed back through `editOut`. The
// page's style sheet gives the frame its look, "focused" while the edit is.
QFrame* makeFieldRow(const ToolkitHost& host, const QString& caption, QLineEdit** editOut, int maxLength);

// A rounded card with the info icon and the word-wrapped text.
QFrame* makeInfoCard(const QString& text);

// `content` on a rounded card, under an accent badge when `badge` is not
// empty; at least `minHeight` tall when above 0.
QFrame* wrapBadgeCard(QWidget* content, const QString& badge, int minHeight);

// The muted right-hand value of a settings row.
QLabel* valueCaption(const QString& text);

// A word-wrapped label in the reference font, `colour` (themed) on no background.
QLabel* wrappedLabel(const QString& text, int px, int weight, const char* colour);
