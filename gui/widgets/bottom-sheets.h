// The window's bottom sheets: a card that slides up from the bottom edge over
// a dimmed window, can be dragged down to dismiss (the window's event filter
// drags it) and slides away when closed. Two independent slots: the general
// one (any sheet, also the anchored menu, which has an overlay and no card)
// and the protocol sheet, whose owner builds it and lets this place and close
// it. A slot is open while its overlay pointer is set; closing clears both of
// its pointers at once, so the next sheet may open while the old one slides.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DimFrame;
class QFrame;
class QVBoxLayout;
class QWidget;
class SheetCard;

class BottomSheets : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;
    static constexpr int kTopGap = 80; // a sheet never comes closer to the window's top

    // The window is `host.window`; this object is its child.
    explicit BottomSheets(const ToolkitHost& host);

    const ToolkitHost& host() const { return kit; }

    QPointer<QFrame> sheetOverlay;
    QPointer<SheetCard> sheetCard;
    QPointer<QFrame> protoOverlay;
    QPointer<SheetCard> protoCard;

    // Closes the open general sheet and builds a new one, hidden: the
    // returned box already holds the handle and 14 px under it.
    QVBoxLayout* openSheetOverlay();
    // Height 0 or less fits the content (+ 16); at most window height - 80.
    // Slides the card up from below the window.
    void fitAndShowSheet(int height, bool followDim);
    // Safe at any time; slides the card away, then deletes the overlay.
    void closeSheet();
    void closeProtoSheet();
    // On every window resize: the protocol sheet to its top place, the
    // general one re-docked to the bottom edge when at rest (a menu closes).
    void layoutProtoSheet();
    void layoutSheetOverlay();

    // For a sheet's rows and buttons: closes the general sheet, then runs the
    // action (which may open the next sheet at once). Safe after this is gone.
    std::function<void()> closeThen(std::function<void()> action);

    // The general sheet's card style, which also styles its pill buttons.
    static QString cardStyle();

private:
    QWidget* window() const { return kit.window; }
    void slideAway(QFrame* overlay, SheetCard* card);

    ToolkitHost kit;
    QString lastProtoLayout; // logged once per distinct layout
};

// The 40 px head of a sheet: `leading` (made 40 x 40) at the left, the handle
// centred, a balancing box at the right; then `spacing` px.
void addSheetHeader(QVBoxLayout* layout, QWidget* leading, int spacing);

// The dim clears while the card is below its rest and is full at rest.
void followSheetTravel(DimFrame* dim, SheetCard* card);
