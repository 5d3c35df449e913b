/*
 * Draws a row straight from model data, with no widget per server. The static rectangle functions
 * are the single source of the geometry: painting uses them here, and the list uses them for its
 * hit tests and overlays, so a moved part stays clickable where it is seen. The pictures come from
 * a cache shared by the rows, while the texts are fetched and shortened at each paint.
 */
#include "gui/connection/pages/drawer-row-delegate.h"

#include "gui/base/theme-engine.h"
#include "gui/profiles/server-list-model.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/selection-glow.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kLeft = 16;
constexpr int kRight = 12;
constexpr int kGap = 12;
constexpr int kRadio = 24;
constexpr int kGear = 48;
constexpr int kGearIcon = 24;
// Where the two lines sat in the row's layout (its spare height shared out).
constexpr int kNameTop = 16;
// The name takes y 16 to 38 and the address 46 to 64 of the 72 pixel row.
constexpr int kNameHeight = 22;
constexpr int kAddressTop = 46;
constexpr int kAddressHeight = 18;

} // namespace

QRect DrawerRowDelegate::radioRect(const QRect& row)
{
    // Centred by height: in a 72 pixel row the 24 pixel mark starts 24 below the top.
    return {row.left() + kLeft, row.top() + (row.height() - kRadio) / 2, kRadio, kRadio};
}

QRect DrawerRowDelegate::gearRect(const QRect& row)
{
    // QRect::right() is the last pixel inside, hence the + 1. A row 400 wide from x = 0 puts the
    // gear at 399 + 1 - 12 - 48 = 340.
    return {row.right() + 1 - kRight - kGear, row.top() + (row.height() - kGear) / 2, kGear, kGear};
}

DrawerRowDelegate::DrawerRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const DrawerRowDelegate::Pictures& DrawerRowDelegate::pictures(double dpr) const
{
    // `made` covers the first call: `light` starts as false and would already match a theme that
    // is not light, leaving the pictures empty.
    if (cache.made && cache.light == lightTheme) return cache;
    cache.light = lightTheme;
    cache.made = true;
    cache.radio = radioIcon(false);
    cache.radioOn = radioIcon(true);
    cache.halo = glowPixmap(kAccentGlow, tc(QColor(253, 186, 116)), dpr);
    cache.gear = makeIcon(IconSettings, tc(QColor(228, 228, 231)), kGearIcon);
    return cache;
}

QSize DrawerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The width is the view's; the height is the same for each row, which the list's uniform item
    // sizes rely on.
    return {option.rect.width(), kRowHeight};
}

void DrawerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const Pictures& pics = pictures(dpr);
    const QRect row = option.rect;
    const bool current = index.data(ServerListModel::CurrentRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect radio = radioRect(row);
    painter->drawPixmap(radio, current ? pics.radioOn : pics.radio);
    if (current) {
        // The size in logical pixels, so that a picture rendered for a dense screen is still
        // centred on the mark.
        const QSizeF halo = pics.halo.deviceIndependentSize();
        painter->drawPixmap(QPointF(radio.center().x() + 0.5 - halo.width() / 2,
                                    radio.center().y() + 0.5 - halo.height() / 2),
                            pics.halo);
    }
    const QRect gear = gearRect(row);
    painter->drawPixmap(QRect(gear.left() + (kGear - kGearIcon) / 2, gear.top() + (kGear - kGearIcon) / 2,
                              kGearIcon, kGearIcon),
                        pics.gear);
    const int left = radio.right() + 1 + kGap;
    // The text gets what lies between mark and gear. In a row 400 wide that is 340 - 12 - 52 =
    // 276; a very narrow row gives 0, not a negative width.
    const int width = std::max(0, gear.left() - kGap - left);
    const QFont nameFont = refFont(15, 600, 0);
    const QFont addressFont = refFont(13, 500, -0.2);
    const QRect nameBox(left, row.top() + kNameTop, width, kNameHeight);
    const QRect addressBox(left, row.top() + kAddressTop, width, kAddressHeight);
    painter->setFont(nameFont);
    painter->setPen(tc(QColor(0xFA, 0xFA, 0xFA)));
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(index.data(ServerListModel::NameRole).toString(),
                                                        Qt::ElideRight, width));
    painter->setFont(addressFont);
    painter->setPen(tc(QColor(0xA1, 0xA1, 0xAA)));
    painter->drawText(
        addressBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(addressFont)
            .elidedText(index.data(ServerListModel::SubtitleRole).toString(), Qt::ElideRight, width));
    // Undoes the font, pen and hint changes, since the view goes on using this painter for other
    // rows.
    painter->restore();
}
