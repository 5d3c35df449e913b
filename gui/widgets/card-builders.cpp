/*
 * Assembles ready-styled cards, rows and labels for pages to place in their layouts. Each builder
 * creates a frame, gives it a style sheet or an object name that outer style sheets can match, and
 * fills it through a layout, which makes the inner widgets children of the frame. The interactive
 * rows also hook into the host: its window filters their events, and its optional callbacks
 * register the click action or the focus frame. Colours are resolved while building, so a card
 * keeps the theme it was built in until it is styled again.
 */
#include "gui/widgets/card-builders.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/toolkit-host.h"
#include "gui/widgets/wrap-label.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

const char kTransparent[] = "background:transparent;border:none;";

// The small muted line above a value or an edit. Its size and weight come from the style sheet,
// unlike the other labels here, which take theirs from refFont.
QLabel* captionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(themed(
        QStringLiteral("color:#A1A1AA;font-size:13px;font-weight:500;background:transparent;border:none;")));
    return label;
}

} // namespace

// The pointer handed out through `valueOut` belongs to the row and is valid only as long as the
// row lives. Without `host.addRowAction` the action is dropped and the row only displays.
QFrame* makeDropdownRow(const ToolkitHost& host, const QString& caption, ElideLabel** valueOut,
                        std::function<void()> onClick)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("ddRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setCursor(Qt::PointingHandCursor);
    // The application's ddRow rules once more as the row's own: the page card
    // around it sets a transparent background for everything below it, which
    // would outrank the application's rules.
    row->setStyleSheet(
        themed(QStringLiteral("QFrame#ddRow{background-color:@bgSurface@;border:none;border-radius:"
                              "8px;}QFrame#ddRow:hover{background-color:@bgDdHover@;}"
                              "QFrame#ddRow[pressed=\"true\"]{background-color:@bgDdPress@;}")));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(16, 4, 16, 4);
    box->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(captionLabel(caption));
    auto* value = new ElideLabel(QStringLiteral("—"));
    value->setFont(refFont(15, 600, 0));
    value->setStyleSheet(themed(QStringLiteral("color:#E4E4E7;background:transparent;border:none;")));
    column->addWidget(value);
    // Stretch 1 gives the text column all the spare width and keeps the chevron at the right edge.
    box->addLayout(column, 1);
    auto* chevron = new QLabel;
    chevron->setFixedSize(48, 48);
    chevron->setAlignment(Qt::AlignCenter);
    chevron->setPixmap(makeIcon(IconChevronDown, tc(QColor(228, 228, 231)), 24));
    // Lets presses and hover over the chevron go to the row beneath, so the whole row acts as one
    // button.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->setStyleSheet(QString::fromLatin1(kTransparent));
    box->addWidget(chevron);
    if (host.window) row->installEventFilter(host.window);
    if (host.addRowAction) host.addRowAction(row, std::move(onClick));
    if (valueOut) *valueOut = value;
    return row;
}

// Of the fixed 64 px, the 8 px margins leave 48 for the caption and the edit together.
QFrame* makeFieldRow(const ToolkitHost& host, const QString& caption, QLineEdit** editOut, int maxLength)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("portField"));
    frame->setFixedHeight(64);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(16, 8, 16, 8);
    box->setSpacing(0);
    box->addWidget(captionLabel(caption));
    auto* edit = new QLineEdit;
    edit->setFont(refFont(15, 600, 0));
    edit->setStyleSheet(
        themed(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:#E4E4E7;}")));
    // 0 or less leaves QLineEdit's own default limit in place.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    box->addWidget(edit);
    // The filter sits on the edit, which is what receives the focus; the frame is only passed
    // along to be shown as focused.
    if (host.window) edit->installEventFilter(host.window);
    if (host.addFocusFrame) host.addFocusFrame(edit, frame);
    if (editOut) *editOut = edit;
    return frame;
}

QFrame* makeInfoCard(const QString& text)
{
    auto* card = new QFrame;
    // A QFrame selector also matches QLabel, which derives from it. The icon and the text
    // therefore set their own transparent background, or each would be drawn as a rounded card of
    // its own.
    card->setStyleSheet(
        themed(QStringLiteral("QFrame{background-color:#18181B;border:none;border-radius:16px;}")));
    auto* box = new QHBoxLayout(card);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(12);
    auto* icon = new QLabel;
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(makeIcon(IconInfo, tc(QColor(228, 228, 231)), 24));
    icon->setStyleSheet(QString::fromLatin1(kTransparent));
    // Keeps the icon beside the first line when the text wraps to several.
    box->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(refFont(14, 400, 0));
    label->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    box->addWidget(label, 1);
    return card;
}

// Adding `content` to the layout makes it a child of the card, which then deletes it. Null is
// accepted and gives a card with the badge alone, or an empty one. The QFrame rule reaches the
// labels and frames inside `content` as well, unless they carry their own background, as
// wrappedLabel does.
QFrame* wrapBadgeCard(QWidget* content, const QString& badge, int minHeight)
{
    auto* card = new QFrame;
    // The palette text is final: not themed again.
    card->setStyleSheet(QStringLiteral("QFrame{background-color:%1;border:none;border-radius:16px;}")
                            .arg(paletteColor(kBgPanelAlt).name()));
    if (minHeight > 0) card->setMinimumHeight(minHeight);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(6);
    if (!badge.isEmpty()) {
        auto* label = new QLabel(badge);
        label->setStyleSheet(
            QStringLiteral("QLabel{background-color:%1;color:#0A0A0B;border:none;border-radius:"
                           "9px;padding:3px 10px;font-size:11px;font-weight:600;}")
                .arg(paletteColor(kAccentLight).name()));
        // Left alignment keeps the badge as wide as its text; without it the layout would stretch
        // it across the card.
        box->addWidget(label, 0, Qt::AlignLeft);
    }
    if (content) box->addWidget(content);
    return card;
}

QLabel* valueCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(refFont(14, 400, 0));
    label->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    return label;
}

QLabel* wrappedLabel(const QString& text, int px, int weight, const char* colour)
{
    auto* label = new WrapLabel(text);
    label->setFont(refFont(px, weight, 0));
    // The colour is put in before theming, so that themed() sees the finished rule and can map the
    // caller's colour too.
    label->setStyleSheet(
        themed(QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour))));
    return label;
}
