#include "gui/widgets/state-layer.h"

#include "gui/widgets/paint-helpers.h"

#include <QPainter>
#include <QPropertyAnimation>

StateLayer::StateLayer(QWidget* parent)
    : QWidget(parent), hoverAnim(new QPropertyAnimation(this, "hoverT", this)),
      pressAnim(new QPropertyAnimation(this, "pressT", this))
{
    setFixedSize(48, 48);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hoverAnim->setDuration(150);
    pressAnim->setDuration(150);
}

void StateLayer::setHoverT(double value)
{
    hover = value;
    update();
}

void StateLayer::setPressT(double value)
{
    press = value;
    update();
}

void StateLayer::glideHover(double target)
{
    glideTo(hoverAnim, hover, target);
}

void StateLayer::glidePress(double target)
{
    glideTo(pressAnim, press, target);
}

void StateLayer::paintEvent(QPaintEvent*)
{
    const double a = hover * 0.078 + press * 0.047;
    if (a <= 0.002) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 250, int(a * 255 + 0.5)));
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 12, 12);
}
