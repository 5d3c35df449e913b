#include "gui/widgets/row-builders.h"

#include "gui/base/process-state.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/toolkit-host.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>

namespace {

const char kTransparent[] = "background:transparent;border:none;";

bool holdsMyanmar(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x1000 && u <= 0x109F) || (u >= 0xA9E0 && u <= 0xA9FF) || (u >= 0xAA60 && u <= 0xAA7F))
            return true;
    }
    return false;
}

// The colour is the caller's, already mapped for the theme: it is not themed again.
QLabel* titleLabel(const QString& text, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setFont(refFont(15, 600, 0));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("background:transparent;border:none;color:%1;").arg(colour.name()));
    return label;
}

QLabel* subtitleLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(refFont(13, 500, 0));
    label->setWordWrap(true);
    label->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    return label;
}

Qt::Alignment rowTextAlignment()
{
    const Qt::Alignment side =
        QApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    return Qt::AlignVCenter | Qt::AlignAbsolute | side;
}

// A label's height for a width never falls below its minimum height, so a
// floor set for a narrow first guess would stick: the floor is dropped
// before asking again.
void fitHeight(QLabel* label, int width)
{
    if (!label) return;
    int h = label->heightForWidth(width);
    if (h > 0 && h == label->minimumHeight()) {
        label->setMinimumHeight(0);
        h = label->heightForWidth(width);
    }
    if (h != label->minimumHeight()) label->setMinimumHeight(h);
}

// The labels of one row and how wide their text may run.
struct RowLabels
{
    QPointer<QFrame> row;
    QPointer<QLabel> title;
    QPointer<QLabel> subtitle;
    QPointer<QWidget> trailing;
    bool icon = false;
    bool plain = false; // clickRow's metrics
};

// The trailing widget's width as the row's layout gives it. A widget built
// without a parent keeps the 640 px of a new window until its row lays it
// out, and the row's resize reaches us before that: its hint stands in.
int trailingWidth(const RowLabels& labels)
{
    if (!labels.trailing) return -1;
    const QRect placed = labels.trailing->geometry();
    if (placed.width() > 0 && labels.row->rect().contains(placed)) return placed.width();
    return labels.trailing->sizeHint().expandedTo(labels.trailing->minimumSize()).width();
}

void relayoutRow(const RowLabels& labels)
{
    if (!labels.row || labels.row->width() <= 0) return;
    const int trailing = trailingWidth(labels);
    // The widths count the builders' own right margins; the row may keep another.
    const int margin = labels.plain ? 8 : 16;
    const int slack = labels.row->layout() ? margin - labels.row->layout()->contentsMargins().right() : 0;
    const int width = labels.plain ? clickRowTextWidth(labels.row->width(), trailing) + slack
                                   : makeRowTextWidth(labels.row->width(), labels.icon, trailing) + slack;
    fitHeight(labels.title, width);
    fitHeight(labels.subtitle, width);
}

void registerRow(const ToolkitHost& host, QFrame* row, const RowLabels& labels, std::function<void()> onClick)
{
    if (onClick) {
        row->setCursor(Qt::PointingHandCursor);
        if (host.addRowAction) host.addRowAction(row, std::move(onClick));
    }
    if (host.addRowRelayout) host.addRowRelayout(row, [labels] { relayoutRow(labels); });
    if (host.window) row->installEventFilter(host.window);
    relayoutRow(labels);
}

QLabel* chevron(int side, int iconPx, const QString& sheet)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("chevronSlot"));
    label->setFixedSize(side, side);
    label->setPixmap(makeIcon(IconChevronRight, tc(QColor(228, 228, 231)), iconPx));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(themed(sheet));
    return label;
}

} // namespace

int chevronInset(const QWidget* trailing)
{
    const auto* slot = qobject_cast<const QLabel*>(trailing);
    if (!slot || slot->objectName() != QLatin1String("chevronSlot")) return 0;
    const QPixmap icon = slot->pixmap();
    const int iconWidth = icon.isNull() ? slot->width() : qRound(icon.width() / icon.devicePixelRatio());
    return qMax(0, (slot->width() - iconWidth) / 2);
}

int makeRowTextWidth(int rowWidth, bool icon, int trailingWidth)
{
    int width = rowWidth - 2 * 16;
    if (icon) width -= 24 + 8;
    if (trailingWidth >= 0) width -= trailingWidth + 8;
    return qMax(40, width);
}

int clickRowTextWidth(int rowWidth, int trailingWidth)
{
    return qMax(40, trailingWidth >= 0 ? rowWidth - (trailingWidth + 30) : rowWidth - 16);
}

QFrame* makeRow(const ToolkitHost& host, const QPixmap& icon, const QString& title, const QString& subtitle,
                QWidget* trailing, std::function<void()> onClick, const QColor& titleColour,
                QLabel** subtitleOut)
{
    const QColor colour = titleColour == tc(QColor(250, 250, 250)) ? tc(QColor(228, 228, 231)) : titleColour;
    auto* row = new QFrame;
    row->setStyleSheet(QString::fromLatin1("QFrame{background:transparent;border:none;}"));
    row->setMinimumHeight(56);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(16, 12, 16 - chevronInset(trailing), 12);
    box->setSpacing(8);
    RowLabels labels{row, nullptr, nullptr, trailing, !icon.isNull(), false};
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel;
        iconLabel->setFixedSize(24, 24);
        iconLabel->setScaledContents(true);
        iconLabel->setPixmap(icon);
        iconLabel->setStyleSheet(QString::fromLatin1(kTransparent));
        box->addWidget(iconLabel);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    labels.title = titleLabel(title, colour);
    labels.title->setAlignment(rowTextAlignment());
    const QString myanmar = OrvoUi::myanmarFamily();
    if (!myanmar.isEmpty() && holdsMyanmar(title)) {
        QFont font = labels.title->font();
        font.setFamily(myanmar);
        labels.title->setFont(font);
    }
    column->addWidget(labels.title);
    if (!subtitle.isEmpty()) {
        labels.subtitle = subtitleLabel(subtitle);
        labels.subtitle->setAlignment(rowTextAlignment());
        column->addWidget(labels.subtitle);
        if (subtitleOut) *subtitleOut = labels.subtitle;
    }
    box->addLayout(column, 1);
    if (trailing) {
        if (trailing->objectName() == QLatin1String("chevronSlot") && trailing->styleSheet().isEmpty())
            trailing->setStyleSheet(QString::fromLatin1(kTransparent));
        box->addWidget(trailing);
    }
    registerRow(host, row, labels, std::move(onClick));
    return row;
}

QFrame* clickRow(const ToolkitHost& host, const QString& title, const QString& subtitle, QWidget* trailing,
                 std::function<void()> onClick, const QColor& titleColour)
{
    auto* row = new QFrame;
    row->setStyleSheet(QString::fromLatin1("QFrame{background:transparent;border:none;}"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(8, 12, 8, 12);
    box->setSpacing(14);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    RowLabels labels{row, titleLabel(title, titleColour), nullptr, trailing, false, true};
    column->addWidget(labels.title);
    if (!subtitle.isEmpty()) {
        labels.subtitle = subtitleLabel(subtitle);
        column->addWidget(labels.subtitle);
    }
    box->addLayout(column, 1);
    if (trailing) {
        trailing->setStyleSheet(QString::fromLatin1(kTransparent));
        box->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    registerRow(host, row, labels, std::move(onClick));
    return row;
}

QLabel* chevronSlot()
{
    QLabel* label =
        chevron(48, 24,
                QStringLiteral("QLabel#chevronSlot{background:transparent;border:none;border-radius:12px;}"
                               "QLabel#chevronSlot[lit=\"true\"]{background-color:rgba(250, 250, 250, 20);}"
                               "QLabel#chevronSlot[pressed=\"true\"]{background-color:rgba(250, 250, 250, "
                               "26);}"));
    label->setAttribute(Qt::WA_StyledBackground);
    return label;
}

QLabel* chevronSlotSmall()
{
    return chevron(
        28, 16,
        QStringLiteral("QLabel#chevronSlot{background:transparent;border:none;border-radius:8px;}"
                       "QLabel#chevronSlot[lit=\"true\"]{background-color:rgba(250, 250, 250, 20);}"));
}

void fitRowIntoPadding(QFrame* row, int padding)
{
    QLayout* box = row ? row->layout() : nullptr;
    if (!box) return;
    QMargins margins = box->contentsMargins();
    margins.setRight(qMax(0, margins.right() - padding));
    box->setContentsMargins(margins);
}

void installRowFilter(QObject* filter, QBoxLayout* layout)
{
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i) {
        auto* frame = qobject_cast<QFrame*>(layout->itemAt(i)->widget());
        if (!frame || frame->maximumHeight() <= 2) continue;
        frame->setObjectName(QStringLiteral("orvoRow"));
        if (filter) frame->installEventFilter(filter);
    }
}
