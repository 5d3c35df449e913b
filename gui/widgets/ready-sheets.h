// The four ready-made sheets of the general slot: the confirmation with one
// or two buttons, the single-choice list, the small menu card anchored to a
// button, and the information sheet with the build tag. Each returns at once;
// every action closes the sheet first and then runs its callback, so a
// callback may open the next sheet straight away.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class BottomSheets;
class QToolButton;
class QWidget;

// One row of an anchored menu.
struct AnchorMenuItem
{
    QString text;
    bool destructive = false; // label in red
    int height = 48;          // the row's fixed height
    std::function<void()> action;
};

// Title, optional text and OK (red outline when destructive, else the
// primary pill) over Cancel (left out when singleButton). Cancel, the dim and
// a drag dismissal close without a callback.
// The back arrow of a sheet's header; a click closes the sheet.
QToolButton* sheetBackButton(BottomSheets& sheets);

void openQuestionSheet(BottomSheets& sheets, const QString& title, const QString& text,
                       const QString& okLabel, const QString& cancelLabel, std::function<void()> onOk,
                       bool destructive, bool singleButton);

// One radio row per option, `current` marked and glowing (none when outside
// the list); heightFraction of the window's height. A tap picks, also the
// current option.
void openRadioSheet(BottomSheets& sheets, const QString& title, const QList<QString>& options, int current,
                    double heightFraction, std::function<void(int)> onPick);

// A width x height card whose right edge lines up with the anchor's and whose
// bottom sits 8 px above it, never closer than 16 px to the window's left or
// top; no dim, no slide; a tap beside the card closes it.
void openAnchorMenu(BottomSheets& sheets, QWidget* anchor, int width, int height,
                    const QList<AnchorMenuItem>& items);

// Where the anchored card goes, in the anchor's window.
QRect anchorMenuGeometry(QWidget* anchor, int width, int height);

// The settings title, the build tag "0.7 (portable)" and its copy button
// (which runs onCopy and leaves the sheet open).
void showInfoSheet(BottomSheets& sheets, std::function<void()> onCopy);

// The build tag the information sheet shows.
inline constexpr char kBuildTag[] = "0.7 (portable)";
