/*
 * Draws a server row by hand, so the list needs no widgets per row. paint() works inwards from
 * both ends: the badge at the left, the chevron and latency at the right, and the two text lines
 * get the width left between them. pictures() hands it pixmaps from a cache that is rebuilt when
 * the theme has changed. sizeHint() returns one fixed height, which the servers page multiplies by
 * its row count to size the list.
 */
#include "gui/profiles/pages/server-row-delegate.h"

#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/profiles/pages/servers-page.h"
#include "gui/profiles/server-list-model.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Must equal the side of the pixmap makeServerBadge() returns, as the badge is drawn unscaled.
constexpr int kBadge = 32;
constexpr int kGap = 12;
// Width kept free of text at the right edge. The 16 pixel icon sits at its right end, leaving 12
// pixels empty before it.
constexpr int kChevronBox = 28;
constexpr int kChevronIcon = 16;
constexpr int kPadding = 10;
constexpr int kLineGap = 3;

} // namespace

ServerRowDelegate::ServerRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const ServerRowDelegate::Pictures& ServerRowDelegate::pictures() const
{
    // `made` covers the first call, when `light` still has its default and could match the theme
    // by chance.
    if (cache.made && cache.light == lightTheme) return cache;
    cache.light = lightTheme;
    cache.made = true;
    cache.badge = makeServerBadge(IconServer, paletteColor(34));
    cache.currentBadge = makeServerBadge(IconServer, paletteColor(kAccentLight));
    cache.chevron = makeIcon(IconChevronRight, tc(QColor(228, 228, 231)), kChevronIcon);
    return cache;
}

QRect ServerRowDelegate::chevronRect(const QRect& row)
{
    const int middle = row.top() + row.height() / 2;
    // QRect::right() is left + width - 1, hence the + 1: in a row at 0 that is 300 wide the icon
    // starts at 284 and its last pixel is 299.
    return {row.right() + 1 - kChevronIcon, middle - kChevronIcon / 2, kChevronIcon, kChevronIcon};
}

QSize ServerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

void ServerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const Pictures& pics = pictures();
    const QRect row = option.rect;
    // The view paints its rows with one painter, so the font and pen set here must not leak into
    // the next row.
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    const bool current = index.data(ServerListModel::CurrentRole).toBool();
    const int middle = row.top() + row.height() / 2;
    painter->drawPixmap(row.left(), middle - kBadge / 2, current ? pics.currentBadge : pics.badge);
    const int chevronLeft = row.right() + 1 - kChevronBox;
    painter->drawPixmap(chevronRect(row).topLeft(), pics.chevron);
    // Moves left as items are placed. In a row at 0 that is 300 wide the chevron's box starts at
    // 272, so a latency ends at 260; if it is 40 wide it starts at 220 and the names end at 208.
    // Without a latency they run to 260.
    int textRight = chevronLeft - kGap;
    const QString latency = index.data(ServerListModel::LatencyTextRole).toString();
    if (!latency.isEmpty()) {
        const QFont font = refFont(12, 600, 0);
        const int width = QFontMetrics(font).horizontalAdvance(latency);
        const QRect box(textRight - width, row.top(), width, row.height());
        painter->setFont(font);
        // The colours mean the same in both themes: not themed.
        painter->setPen(QColor(index.data(ServerListModel::LatencyColourRole).toString()));
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, latency);
        textRight = box.left() - kGap;
    }
    const int textLeft = row.left() + kBadge + kGap;
    const int width = std::max(0, textRight - textLeft);
    const QFont nameFont = refFont(15, 600, 0);
    const QFont lineFont = refFont(13, 500, -0.2);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics lineMetrics(lineFont);
    // The column shares its spare height between its two lines, as a layout would.
    const int inner = row.height() - 2 * kPadding;
    // With font heights of 18 and 16, the inner 44 pixels leave 44 - 18 - 3 - 16 = 7 spare: the
    // name gets 18 + 3 = 21, and the second line the remaining 20. Fonts too tall for the row give
    // 0, not a negative share.
    const int spare = std::max(0, inner - nameMetrics.height() - kLineGap - lineMetrics.height());
    const int nameHeight = nameMetrics.height() + spare / 2;
    const QRect nameBox(textLeft, row.top() + kPadding, width, nameHeight);
    const QRect lineBox(textLeft, nameBox.bottom() + 1 + kLineGap, width,
                        row.top() + row.height() - kPadding - nameBox.bottom() - 1 - kLineGap);
    painter->setFont(nameFont);
    painter->setPen(tc(QColor(0xFA, 0xFA, 0xFA)));
    painter->drawText(
        nameBox, Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(ServerListModel::NameRole).toString(), Qt::ElideRight, width));
    painter->setFont(lineFont);
    painter->setPen(tc(QColor(0xA1, 0xA1, 0xAA)));
    painter->drawText(
        lineBox, Qt::AlignLeft | Qt::AlignVCenter,
        lineMetrics.elidedText(index.data(ServerListModel::SubtitleRole).toString(), Qt::ElideRight, width));
    painter->restore();
}
