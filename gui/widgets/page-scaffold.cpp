/*
 * Builds page frames out of a header, a painted background and a scrolling card. buildSubPage
 * looks for a LuxSheet in the body: if there is one, its content is moved into a scroll area
 * inside that card, otherwise the whole body goes into a scroll area in a new card. Both routes
 * share the same scroll area settings and end in the same page layout. The layout helpers at the
 * end rely on Qt's ownership rules: an item taken from a layout belongs to the taker, while its
 * widget lives on until it is deleted separately.
 */
#include "gui/widgets/page-scaffold.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/scroll-edge-cue.h"
#include "gui/widgets/toolkit-host.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

// As large as the back arrow, so a title between the two stays centred.
QWidget* balancingSpacer()
{
    auto* spacer = new QWidget;
    spacer->setFixedSize(48, 48);
    spacer->setStyleSheet(QStringLiteral("background:transparent;"));
    return spacer;
}

// Looks at direct items only; a stretch of 0 does not count.
bool hasStretch(const QBoxLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->stretch(i) >= 1) return true;
    }
    return false;
}

// A scroll area of the scaffold: resizable, frameless, no horizontal bar,
// transparent, shrinkable to nothing.
QScrollArea* scaffoldScrollArea()
{
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("orvoSubScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumSize(0, 0);
    // Ignoring the size hint keeps long content from forcing the page to grow; the content scrolls
    // instead.
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    area->setStyleSheet(transparentPageQss(area->objectName()));
    area->viewport()->setObjectName(QStringLiteral("orvoSubVp"));
    area->viewport()->setStyleSheet(transparentPageQss(QStringLiteral("orvoSubVp")));
    return area;
}

// Only the vertical hint is ignored: the widget may become lower than its content asks, but its
// preferred width still counts.
void shrinkable(QWidget* widget)
{
    widget->setMinimumSize(0, 0);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

// Moves the card layout's items, in order and with their stretch and
// alignment, into a new widget that ends with a stretch.
QWidget* takeCardItems(QVBoxLayout* cardLayout)
{
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(cardLayout->spacing());
    while (cardLayout->count() > 0) {
        // Read before takeAt: afterwards index 0 is the next item. With stretches 0 and 1, the
        // first item would wrongly get 1.
        const int stretch = cardLayout->stretch(0);
        QLayoutItem* item = cardLayout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            innerLayout->addWidget(widget, stretch, item->alignment());
            // addWidget made a new item for the widget, so the old one is left over and is deleted
            // here.
            delete item;
        } else if (QLayout* nested = item->layout()) {
            // addLayout needs a layout without a parent. A nested layout is its own item, so it
            // must not be deleted here.
            nested->setParent(nullptr);
            innerLayout->addLayout(nested, stretch);
        } else {
            innerLayout->addItem(item);
        }
    }
    innerLayout->addStretch(1);
    return inner;
}

// The body holds its own card: its content scrolls inside that card.
void scrollInsideCard(LuxSheet* card)
{
    auto* cardLayout = qobject_cast<QVBoxLayout*>(card->layout());
    // A card without a vertical layout is left as it is and does not scroll.
    if (!cardLayout) return;
    // Emptying the card first leaves its layout free to hold the scroll area as its one item.
    QWidget* inner = takeCardItems(cardLayout);
    inner->setProperty(kPaddedContent, true);
    QScrollArea* area = scaffoldScrollArea();
    area->setWidget(inner);
    polishScrollArea(area);
    wearScrollEdgeCues(area);
    cardLayout->addWidget(area, 1);
    shrinkable(card);
}

QWidget* subPageHeader(const ToolkitHost& host, const QString& title, QLabel** titleOut, QWidget* headerRight)
{
    auto* header = new QWidget;
    header->setFixedHeight(56);
    auto* box = new QHBoxLayout(header);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(backArrowButton(host));
    auto* label = new ElideLabel(title);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setFont(refFont(18, 600, 0));
    label->setAlignment(Qt::AlignCenter);
    box->addWidget(label, 1);
    // A headerRight of another width than the arrow's 48 px moves the title off centre.
    box->addWidget(headerRight ? headerRight : balancingSpacer());
    if (titleOut) *titleOut = label;
    return header;
}

} // namespace

QToolButton* backArrowButton(const ToolkitHost& host)
{
    auto* button = new QToolButton;
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(makeIcon(IconBack, tc(QColor(228, 228, 231)), 52)));
    button->setIconSize(QSize(24, 24));
    button->setStyleSheet(
        themed(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:"
                              "16px;}QToolButton:hover{background-color:rgba(250,250,250,20);}")));
    // Copies the function, so the button does not depend on the host's lifetime. The check in the
    // handler matters because calling an empty std::function throws.
    const auto goBack = host.goBack;
    QObject::connect(button, &QToolButton::clicked, button, [goBack] {
        if (goBack) goBack();
    });
    return button;
}

// Takes over body, footer and headerRight by placing them in the page. scrollOut is written only
// when the body has no card of its own, so the caller must set its pointer to null beforehand to
// tell the cases apart.
QWidget* buildSubPage(const ToolkitHost& host, const QString& title, QWidget* body, QWidget* footer,
                      int bottomMargin, int panelTop, int extraTop, QLabel** titleOut, QWidget* headerRight,
                      QScrollArea** scrollOut)
{
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(subPageHeader(host, title, titleOut, headerRight));
    QScrollArea* area = scaffoldScrollArea();
    auto* background = new LuxBg;
    background->panelTop = panelTop;
    auto* backgroundLayout = new QVBoxLayout(background);
    // The content starts extraTop below the painted panel's top: panelTop 20 and extraTop 8 give a
    // margin of 28.
    backgroundLayout->setContentsMargins(10, panelTop + extraTop, 10, bottomMargin);
    backgroundLayout->setSpacing(8);
    // Runs before the card search, while the body still has its original layouts.
    ensureTrailingStretch(body);
    body->setObjectName(QStringLiteral("orvoSubBody"));
    body->setStyleSheet(transparentPageQss(body->objectName()));
    auto* bodyLayout = qobject_cast<QVBoxLayout*>(body->layout());
    if (bodyLayout) bodyLayout->setContentsMargins(0, 0, 0, 0);
    if (auto* own = body->findChild<LuxSheet*>()) {
        // Takes effect only if the card sits directly in the body's layout, not deeper down.
        if (bodyLayout) bodyLayout->setStretchFactor(own, 1);
        scrollInsideCard(own);
        backgroundLayout->addWidget(body, 1);
        // scrollInsideCard made its own scroll area; this one has no parent yet, so nothing else
        // would delete it.
        delete area;
    } else {
        auto* card = new LuxSheet;
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 6, 0, 6);
        body->setProperty(kPaddedContent, true);
        area->setWidget(body);
        polishScrollArea(area);
        wearScrollEdgeCues(area);
        cardLayout->addWidget(area, 1);
        shrinkable(card);
        // Replaces the zero margins set above, so the 6 px at top and bottom scroll along with the
        // content.
        if (bodyLayout) bodyLayout->setContentsMargins(0, 6, 0, 6);
        if (scrollOut) *scrollOut = area;
        backgroundLayout->addWidget(card, 1);
    }
    shrinkable(body);
    shrinkable(background);
    pageLayout->addWidget(background, 1);
    if (footer) pageLayout->addWidget(footer);
    return page;
}

QWidget* pageHeader(const ToolkitHost& host, const QString& title, int back)
{
    auto* header = new QWidget;
    header->setFixedHeight(56);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setAlignment(Qt::AlignCenter);
    // The title is cut once, while the header is built; a wider window does not bring back the
    // lost part.
    label->setText(QFontMetrics(refFont(18, 600, 0)).elidedText(title, Qt::ElideRight, 284));
    if (back < 0) {
        auto* box = new QVBoxLayout(header);
        box->setContentsMargins(16, 0, 16, 0);
        box->addWidget(label);
        return header;
    }
    auto* box = new QHBoxLayout(header);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(backArrowButton(host));
    box->addStretch();
    box->addWidget(label);
    box->addStretch();
    box->addWidget(balancingSpacer());
    return header;
}

void ensureTrailingStretch(QWidget* page)
{
    auto* layout = page ? qobject_cast<QVBoxLayout*>(page->layout()) : nullptr;
    // A null page or one without a vertical layout also ends here.
    if (!layout || hasStretch(layout)) return;
    // The search covers all depths. A nested list with stretch 1 already takes up the spare
    // height, and a second stretch would compete with it for that space.
    for (const QVBoxLayout* nested : page->findChildren<QVBoxLayout*>()) {
        if (hasStretch(nested)) return;
    }
    layout->addStretch(1);
}

void emptyLayout(QLayout* layout)
{
    // Index 0 is taken each time because the rest move up: of A, B and C, only C stays. Widgets
    // inside a nested layout are not deleted with it.
    for (int i = 0; layout && i < 2 && layout->count() > 0; ++i) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop, so without hide the widget would stay visible
            // until then; the delay also lets a widget's own signal handler call this.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void clearLayout(QLayout* layout)
{
    while (layout && layout->count() > 0) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* nested = item->layout()) {
            // The recursion must come before the delete below: deleting a layout frees its items
            // but not the widgets they manage.
            clearLayout(nested);
        }
        delete item;
    }
}
