#include "gui/widgets/paint-helpers.h"

#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/icon-catalogue.h"

#include <QApplication>
#include <QPainter>
#include <QVariantAnimation>

namespace {

const QRectF kRing(0.5, 0.5, 23, 23);
const QRectF kDisc(6, 6, 12, 12);

// A transparent 24 x 24 mark: a 1 px ring (filled when `fill` is valid) and,
// when `disc` is valid, a centre disc.
QPixmap radioMark(const QColor& ring, const QColor& fill, const QColor& disc)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, 1));
    painter.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
    painter.drawEllipse(kRing);
    if (disc.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(kDisc);
    }
    return pixmap;
}

} // namespace

QColor paletteColor(int index)
{
    return QColor(QLatin1String(activePalette->at(index)));
}

QColor themeAlpha(QColor colour, int darkAlpha, int lightAlpha)
{
    colour.setAlpha(lightTheme ? lightAlpha : darkAlpha);
    return colour;
}

QFont refFont(int pixelSize, int weight, double letterSpacing)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QColor mixColor(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int from, int to) { return qBound(0, int(from + (to - from) * t), 255); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QPixmap radioIcon(bool selected)
{
    const QColor ring = paletteColor(selected ? kAccentDark : kBorderMedium);
    return radioMark(ring, paletteColor(kBgBase), selected ? paletteColor(kAccentLight) : QColor());
}

QPixmap radioPixmap(bool selected)
{
    if (selected) return radioMark(tc(QColor(217, 119, 6)), tc(QColor(9, 9, 11)), tc(QColor(253, 186, 116)));
    // Only the ring: an opaque black fill would read as selected on the light sheet.
    return radioMark(tc(QColor(228, 228, 231)), QColor(), QColor());
}

QPixmap protoRadioPixmap(int state)
{
    if (state == 0)
        return radioMark(tc(QColor(217, 119, 6)), tc(QColor(16, 16, 18)), tc(QColor(253, 186, 116)));
    if (state == 1) return radioMark(tc(QColor(228, 228, 231)), QColor(), QColor());
    return makeIcon(IconDownload, tc(QColor(228, 228, 231)), 24);
}

void glideTo(QVariantAnimation* anim, const double& current, double target)
{
    anim->stop();
    anim->setStartValue(current);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::KeepWhenStopped);
}
