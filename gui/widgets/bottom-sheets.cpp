/*
 * Builds the sheets that slide up from the window's bottom edge over a dimmed overlay. A caller
 * gets a layout from openSheetOverlay(), fills it and then calls fitAndShowSheet(), which measures
 * the card and starts the slide. Closing clears the stored pointers first and lets slideAway()
 * finish with the old widgets alone. The proto sheet has its own overlay and card, so it opens and
 * closes apart from the ordinary one. The two layout functions fit whatever is open to the
 * window's current size.
 */
#include "gui/widgets/bottom-sheets.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/circle-button.h"
#include "gui/widgets/dim-frame.h"
#include "gui/widgets/lux-grab.h"
#include "gui/widgets/sheet-card.h"
#include "gui/widgets/toolkit-log.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPropertyAnimation>

namespace {

// The @name@ marks are filled in by themed(), so the text has to go through cardStyle() before a
// widget can use it.
const char kCardStyle[] =
    "ClickFrame{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @bgPanelAlt@,stop:1 "
    "@bgPanel@);border-top-left-radius:16px;border-top-right-radius:16px;border:1px solid "
    "rgba(250,250,250,28);border-bottom:none;}"
    "QPushButton#primaryPill{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 "
    "@accentLight@,stop:1 "
    "@accentDefault@);color:#0A0A0B;border:none;border-radius:8px;font-size:16px;font-weight:600;min-height:"
    "24px;padding:12px 16px;}"
    "QPushButton#primaryPill:hover{background-color:@accentLight@;}"
    "QPushButton#primaryPill:pressed{background-color:@accentDefault@;}"
    "QPushButton#secondaryPill{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @bgAction@,stop:1 "
    "@textSecondary@);color:@textInverted@;border:none;border-radius:8px;font-size:16px;font-weight:600;"
    "min-height:24px;padding:12px 16px;}"
    "QPushButton#secondaryPill:hover{background-color:@bgAction@;}"
    "QPushButton#secondaryPill:pressed{background-color:@textSecondary@;}";

// Starts from where the card stands now, so the caller must place it first. The animation deletes
// itself when it stops.
void slide(SheetCard* card, QObject* parent, int toY, QEasingCurve::Type curve)
{
    auto* animation = new QPropertyAnimation(card, "pos", parent);
    animation->setDuration(BottomSheets::kSlideMs);
    animation->setEasingCurve(curve);
    animation->setStartValue(card->pos());
    animation->setEndValue(QPoint(0, toY));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A running slide or spring of the card, which is left where it stands; one
// bound for the old rest is sent to the new one instead, so that it does not
// end above the window's new bottom edge. True when one runs.
bool retargetSlides(const QWidget* card, int oldRest, int newRest)
{
    bool sliding = false;
    // Finds only animations parented to the card, as the opening slide is. The closing slide
    // belongs to the overlay and is not redirected.
    for (QPropertyAnimation* animation : card->findChildren<QPropertyAnimation*>()) {
        if (animation->state() != QAbstractAnimation::Running) continue;
        sliding = true;
        // An animation with another goal keeps it but still counts as running, so the caller does
        // not move the card under it.
        if (animation->propertyName() == "pos" && animation->endValue().toPoint() == QPoint(0, oldRest))
            animation->setEndValue(QPoint(0, newRest));
    }
    return sliding;
}

QWidget* transparentBox(int side)
{
    auto* box = new QWidget;
    box->setFixedSize(side, side);
    box->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    return box;
}

} // namespace

// The window is the parent and so destroys this object with itself.
BottomSheets::BottomSheets(const ToolkitHost& host) : QObject(host.window), kit(host) {}

QString BottomSheets::cardStyle()
{
    return themed(QString::fromLatin1(kCardStyle));
}

QVBoxLayout* BottomSheets::openSheetOverlay()
{
    // At most one ordinary sheet is current. This also resets the circle's open state, so it must
    // come before the state is set again below.
    closeSheet();
    auto* overlay = new QFrame(window());
    overlay->setGeometry(0, 0, window()->width(), window()->height());
    overlay->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    // Stays hidden while the caller fills the card; fitAndShowSheet() shows it.
    overlay->hide();
    auto* dim = new DimFrame(overlay);
    dim->setGeometry(overlay->rect());
    auto* card = new SheetCard(overlay);
    card->setStyleSheet(cardStyle());
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(16, 10, 16, 16);
    box->setSpacing(0);
    box->addWidget(new LuxGrab, 0, Qt::AlignTop | Qt::AlignHCenter);
    box->addSpacing(14);
    sheetOverlay = overlay;
    sheetCard = card;
    // A click on the dimmed area closes the sheet, while one on the card itself runs no action.
    dim->action = [this] { closeSheet(); };
    card->action = nullptr;
    card->onDismiss = [this] { closeSheet(); };
    // Both the host's callback and the button it returns may be missing.
    CircleButton* circle = kit.connectCircle ? kit.connectCircle() : nullptr;
    if (circle && circle->isVisible() && !circle->isSheetOpen()) circle->setSheetOpen(true);
    return box;
}

// Needs a sheet from openSheetOverlay(), otherwise it does nothing. A height of 0 or less means
// the content is measured.
void BottomSheets::fitAndShowSheet(int height, bool followDim)
{
    if (!sheetOverlay || !sheetCard) return;
    SheetCard* card = sheetCard;
    const int windowHeight = window()->height();
    const int windowWidth = window()->width();
    const int limit = windowHeight - kTopGap;
    int sheetHeight = height;
    if (height <= 0) {
        // The width is fixed before measuring because wrapped text gets taller as it gets
        // narrower.
        card->setFixedWidth(windowWidth);
        card->adjustSize();
        int content = card->sizeHint().height();
        // heightForWidth() gives -1 for a layout that does not depend on its width; qMax then
        // keeps the size hint.
        if (card->layout()) content = qMax(content, card->layout()->heightForWidth(windowWidth));
        sheetHeight = content + 16;
    }
    // Keeps at least kTopGap of the window free above the card, however long the content is.
    sheetHeight = qMin(sheetHeight, limit);
    // The card starts just below the window. With a window 700 high and 500 of content, the sheet
    // is 516 high, starts at 700 and rests at 184 if the limit allows it.
    card->setGeometry(0, windowHeight, windowWidth, sheetHeight);
    card->restY = windowHeight - sheetHeight;
    card->maxY = windowHeight;
    // Connected before the slide starts, so the dimming follows it from the first step.
    if (followDim) followSheetTravel(sheetOverlay->findChild<DimFrame*>(), card);
    sheetOverlay->show();
    sheetOverlay->raise();
    slide(card, card, card->restY, QEasingCurve::OutQuad);
}

void BottomSheets::closeSheet()
{
    if (!sheetOverlay) return;
    QFrame* overlay = sheetOverlay;
    SheetCard* card = sheetCard;
    // Cleared before the slide, so a second close does nothing and a new sheet can open while the
    // old one is still leaving.
    sheetOverlay = nullptr;
    sheetCard = nullptr;
    CircleButton* circle = kit.connectCircle ? kit.connectCircle() : nullptr;
    if (circle && circle->isSheetOpen()) circle->setSheetOpen(false);
    if (kit.detachFilter) kit.detachFilter(overlay);
    slideAway(overlay, card);
}

std::function<void()> BottomSheets::closeThen(std::function<void()> action)
{
    // The returned function may outlive this object; the action then still runs, only the closing
    // is skipped. Closing comes first so that a sheet opened by the action stays open.
    QPointer<BottomSheets> self(this);
    return [self, action] {
        if (self) self->closeSheet();
        if (action) action();
    };
}

void BottomSheets::closeProtoSheet()
{
    if (!protoOverlay) return;
    QFrame* overlay = protoOverlay;
    SheetCard* card = protoCard;
    protoOverlay = nullptr;
    protoCard = nullptr;
    slideAway(overlay, card);
}

void BottomSheets::slideAway(QFrame* overlay, SheetCard* card)
{
    // Without a card there is nothing to slide, so the overlay goes at once.
    if (!card) {
        overlay->hide();
        overlay->deleteLater();
        return;
    }
    // Owned by the overlay, so it cannot outlive the widget its end handler deletes.
    auto* animation = new QPropertyAnimation(card, "pos", overlay);
    animation->setDuration(kSlideMs);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->setStartValue(card->pos());
    // The overlay's height is the first position where no part of the card is visible.
    animation->setEndValue(QPoint(0, overlay->height()));
    connect(animation, &QPropertyAnimation::finished, overlay, [overlay] {
        overlay->hide();
        overlay->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BottomSheets::layoutProtoSheet()
{
    if (!protoOverlay || !protoCard) return;
    const int h = window()->height();
    const int w = window()->width();
    protoOverlay->setGeometry(0, 0, w, h);
    // A tenth of the height, at most 68: a window 600 high leaves 60 above the card, one 800 high
    // leaves 68 and a card of 732.
    const int top = qMin(h / 10, 68);
    protoCard->setGeometry(0, top, w, h - top);
    protoCard->restY = top;
    protoCard->maxY = h;
    const QString line = QStringLiteral("protoSheet layout: clientH=%1 cardH=%2 cardTop=%3 devPixelRatio=%4")
                             .arg(h)
                             .arg(protoCard->height())
                             .arg(protoCard->y())
                             .arg(window()->devicePixelRatioF());
    // Every window resize lands here; the log wants the layouts, not the resizes.
    if (line == lastProtoLayout) return;
    lastProtoLayout = line;
    toolkitLog(line);
}

void BottomSheets::layoutSheetOverlay()
{
    if (!sheetOverlay) return;
    // The card has gone but the overlay remains; closeSheet() then removes the overlay and resets
    // the circle.
    if (!sheetCard) {
        closeSheet();
        return;
    }
    // Read before the resize, because the loop below recognises full-size children, such as the
    // dim layer, by this old geometry.
    const QRect old = sheetOverlay->geometry();
    sheetOverlay->setGeometry(0, 0, window()->width(), window()->height());
    for (QWidget* child : sheetOverlay->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->geometry() == old) child->setGeometry(sheetOverlay->rect());
    }
    SheetCard* card = sheetCard;
    const int oldRest = card->restY;
    // The card keeps its height and only its rest moves: at 516 high, a window growing from 700 to
    // 800 shifts it from 184 to 284.
    card->restY = window()->height() - card->height();
    card->maxY = window()->height();
    const bool sliding = retargetSlides(card, oldRest, card->restY);
    // Only a card standing at its old rest is moved; one held elsewhere, as during a drag, stays
    // put.
    if (!sliding && card->y() == oldRest) card->move(0, card->restY);
}

void addSheetHeader(QVBoxLayout* layout, QWidget* leading, int spacing)
{
    auto* row = new QWidget;
    row->setFixedHeight(40);
    row->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // The left box, button or blank, is as wide as the blank one on the right, which keeps the
    // handle in the middle of the row.
    if (leading) {
        leading->setFixedSize(40, 40);
        box->addWidget(leading);
    } else {
        box->addWidget(transparentBox(40));
    }
    box->addStretch();
    QWidget* handleBox = transparentBox(40);
    auto* handle = new LuxGrab(handleBox);
    handle->move((40 - handle->width()) / 2, 10);
    box->addWidget(handleBox);
    box->addStretch();
    box->addWidget(transparentBox(40));
    layout->addWidget(row);
    layout->addSpacing(spacing);
}

void followSheetTravel(DimFrame* dim, SheetCard* card)
{
    if (!dim || !card) return;
    dim->setLevel(0);
    QPointer<DimFrame> guard(dim);
    // The function is stored in the card itself, so the plain card pointer holds; the dim layer
    // may go earlier and is guarded.
    card->onTravel = [guard, card](int y) {
        if (!guard) return;
        const int span = card->maxY - card->restY;
        // The visible share of the travel: with rest 184 and maximum 700, y = 442 gives 258 / 516
        // = 0.5. A span below 1 counts as fully open, which avoids dividing by zero.
        const double level = span < 1 ? 1.0 : qBound(0.0, double(card->maxY - y) / span, 1.0);
        guard->setLevel(level);
    };
}
