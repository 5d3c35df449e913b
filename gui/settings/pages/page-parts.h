// The pieces the preference pages share: rows made from the headless row
// specs, labels in the pages' text styles, the list pages' add panel and
// trash marks, the emptying of a rebuilt list, the lock of the split and geo
// pages, and the anchored list menus.
#pragma once

#include "gui/settings/list-menu.h"
#include "gui/settings/row-spec.h"
#include "gui/widgets/card-builders.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class Toggle;
struct PreferencePorts;
struct ToolkitHost;

namespace PageParts {

// The title colour of a row's tone, mapped for the theme in force.
QColor toneColour(RowSpec::Tone tone);

// Who flips a switch row's switch: the switch itself, or a click anywhere on
// the row (the switch then ignores its own clicks, so one click flips once).
enum class SwitchClick
{
    Toggle,
    Row,
};

struct SpecRow
{
    QFrame* row = nullptr;
    Toggle* toggle = nullptr;   // for a switch row
    QLabel* subtitle = nullptr; // when the row has one
};
// A row built from its RowSpec: its trailing widget, its tone, a switch set to
// the stored state without running anything, greyed when not enabled. `onClick` runs
// on a click (a Row switch row flips its switch instead).
SpecRow makeSpecRow(const ToolkitHost& host, const RowSpec& spec, std::function<void()> onClick,
                    SwitchClick flip = SwitchClick::Toggle);

// A word-wrapped label: `px` and `weight`, text colour `colour` (themed).

// The trash mark at the right end of a list row: `side` square, icon 24 px.
QLabel* trashMark(int side);

// A vertical box with the given margins and no spacing.
QVBoxLayout* vbox(QWidget* owner, int left, int top, int right, int bottom);

// `content` as the only child of `page`, edge to edge.
void fill(QWidget* page, QWidget* content);

// Takes every item off `layout`: widgets lose the window's filter and go
// later, the items at once.
void clearRows(const ToolkitHost& host, QBoxLayout* layout);

// The panel under a list: an input field with its add button laid over its
// right end, and (when asked for) the more button that opens the list menu.
struct AddPanel
{
    QWidget* panel = nullptr;
    QLineEdit* field = nullptr;
    QToolButton* add = nullptr;
    QToolButton* more = nullptr;
};
AddPanel makeAddPanel(const QString& placeholder, int rightPadding, int addWidth, bool withMore);

// A frameless, resizable, transparent scroll area and viewport of those names.
QScrollArea* transparentArea(const char* name, const char* viewportName);

// A page's own 56 px header (back arrow, centred title) over `below`.
QWidget* headedPage(const ToolkitHost& host, const QString& title, QWidget* below);

// The lock of the split and geo pages: while a tunnel is up the controls are
// disabled and dimmed to 0.4 and the lock toast shows. Returns whether locked.
bool splitLocked(const PreferencePorts& ports, const QList<QPointer<QWidget>>& controls);

// Opens `menu` as the window's anchored menu card over `anchor`; each item
// runs `run` with its action.
void openListMenu(const PreferencePorts& ports, QWidget* anchor, const ListMenu& menu,
                  const std::function<void(ListMenuItem::Action)>& run);

// The error toast of an export that could not be written.
QString saveFailedText();

// The buttons of the pages' questions.
QString continueText();
QString cancelText();

} // namespace PageParts
