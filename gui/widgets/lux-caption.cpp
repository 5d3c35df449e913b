/*
 * Lays out the caption's controls against the right edge and paints the bar and logo beneath them.
 * Clicks travel from a CapButton through a small lambda to whichever callback the window has
 * stored.
 */
#include "gui/widgets/lux-caption.h"

#include "gui/widgets/brand-mark.h"
#include "gui/widgets/cap-button.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/status-dot.h"
#include "gui/widgets/surface-painting.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// Wires a button to a callback that is read at click time.
CapButton* captionButton(int kind, LuxCaption* caption, std::function<void()> LuxCaption::*callback)
{
    auto* button = new CapButton(kind, caption);
    // Keeps a pointer to the member instead of copying the function, because the callbacks are
    // still empty while the constructor builds the buttons.
    button->onClick = [caption, callback] {
        if (caption->*callback) (caption->*callback)();
    };
    return button;
}

} // namespace

LuxCaption::LuxCaption(QWidget* parent)
    : QWidget(parent), dot(new StatusDot(this)),
      themeSwitch(captionButton(CapButton::ThemeSwitch, this, &LuxCaption::onThemeToggle)),
      minimize(captionButton(CapButton::Minimize, this, &LuxCaption::onMinimize)),
      close(captionButton(CapButton::Close, this, &LuxCaption::onClose))
{
    setFixedHeight(34);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 6, 0);
    layout->setSpacing(0);
    // The stretch takes all spare width, which pushes the controls right and leaves the painted
    // logo uncovered.
    layout->addStretch(1);
    layout->addWidget(themeSwitch);
    layout->addSpacing(8);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->addWidget(minimize);
    layout->addWidget(close);
}

void LuxCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bar(rect());
    painter.fillRect(bar,
                     vGradient(bar, paletteColor(kBgBase).lighter(132), paletteColor(kBgBase).lighter(122)));
    painter.setRenderHint(QPainter::Antialiasing);

    // Centred by height: (34 - 16) / 2 = 9.
    const QRectF tile(12, 9, 16, 16);
    fillRounded(painter, tile, 5,
                vGradient(tile, paletteColor(kAccentLight).lighter(112), paletteColor(kAccentDefault)));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 0.8));
    // The inset is half the 0.8 pen, so the outline stays inside the tile.
    painter.drawRoundedRect(tile.adjusted(0.4, 0.4, -0.4, -0.4), 5, 5);

    // Both paths are filled untranslated, so their own coordinates place them in the bar.
    painter.fillPath(brandMonogramPath(), QColor(58, 36, 8));
    painter.fillPath(brandWordPath(), paletteColor(kTextPrimary));
}
