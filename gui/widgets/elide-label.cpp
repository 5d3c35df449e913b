/*
 * Two single-shot timers and one animation drive a small state machine, and scroll is the value it
 * hands to painting. Hovering starts hoverDelay, whose timeout starts the forward scroll; the end
 * of that starts holdDelay, and its timeout, or the pointer leaving, starts the way back to Idle.
 * While scroll is below 2 the base label paints the elided text; from there on the full text is
 * painted at a shifted position. New text, a resize and a font or style change drop back to Idle
 * at once.
 */
#include "gui/widgets/elide-label.h"

#include "gui/widgets/widget-theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

ElideLabel::ElideLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // The layout ignores the text's width, so a long text is elided instead of widening its
    // surroundings.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hoverDelay.setSingleShot(true);
    hoverDelay.setInterval(250);
    holdDelay.setSingleShot(true);
    holdDelay.setInterval(900);
    anim.setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(&hoverDelay, &QTimer::timeout, this, [this] { startMarquee(); });
    QObject::connect(&holdDelay, &QTimer::timeout, this, [this] { startBackScroll(); });
    QObject::connect(&anim, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { elideOffsetSlot(value); });
    QObject::connect(&anim, &QVariantAnimation::finished, this, [this] { elideAnimDoneSlot(); });
    setText(text);
}

ElideLabel::~ElideLabel()
{
    anim.stop();
}

void ElideLabel::setText(const QString& text)
{
    if (text == full) return;
    // The old text's offset means nothing for the new one, so a running scroll ends first. A
    // pointer already resting here brings no new enter event, which is why the last line starts
    // the delay itself.
    reset();
    played = false;
    full = text;
    refitText();
    updateGeometry();
    update();
    if (hovered && !played && marquee == Idle) hoverDelay.start();
}

void ElideLabel::reset()
{
    hoverDelay.stop();
    holdDelay.stop();
    anim.stop();
    marquee = Idle;
    scroll = 0;
}

void ElideLabel::refitText()
{
    const int width = contentsRect().width();
    const QString shown = width <= 0 ? full : fontMetrics().elidedText(full, Qt::ElideRight, width);
    // The base class holds the elided text and full the original; the qualified call bypasses this
    // class's setText.
    if (shown != QLabel::text()) QLabel::setText(shown);
}

int ElideLabel::marqueeDuration(double overflow)
{
    return qBound(400, int(overflow * 6), 700);
}

void ElideLabel::startMarquee()
{
    const int width = contentsRect().width();
    if (!hovered || played || marquee != Idle || width <= 0) return;
    const QFontMetrics metrics = fontMetrics();
    fullWidth = metrics.horizontalAdvance(full);
    if (fullWidth <= width) return;
    const int shownWidth = metrics.horizontalAdvance(QLabel::text());
    // Centred text starts where its elided form starts. With width 100, a shown width of 96 and a
    // full width of 180, startX is 2 and overflowPx 82, which takes 492 ms; at offset 82 the
    // text's right edge meets the label's.
    startX = (alignment() & Qt::AlignHCenter) ? (width - shownWidth) / 2.0 : 0.0;
    overflowPx = fullWidth + startX - width;
    if (overflowPx < 2) return;
    hoverDelay.stop();
    anim.stop();
    anim.setEasingCurve(QEasingCurve::OutCubic);
    anim.setStartValue(0.0);
    anim.setEndValue(overflowPx);
    anim.setDuration(marqueeDuration(overflowPx));
    marquee = Forward;
    anim.start();
}

void ElideLabel::startBackScroll()
{
    // A leave calls this in any state, but only a forward scroll or its hold has something to
    // undo.
    if (marquee != Forward) return;
    // Changing the curve or the values of the stopped animation re-emits its
    // value: take the offset first.
    const double from = scroll;
    holdDelay.stop();
    anim.stop();
    anim.setEasingCurve(QEasingCurve::InOutCubic);
    anim.setStartValue(from);
    anim.setEndValue(0.0);
    anim.setDuration(450);
    marquee = Back;
    anim.start();
}

void ElideLabel::elideOffsetSlot(const QVariant& value)
{
    scroll = value.toDouble();
    update();
}

void ElideLabel::elideAnimDoneSlot()
{
    if (marquee == Forward) {
        // The state stays Forward during the hold, so that startBackScroll accepts it afterwards.
        holdDelay.start();
    } else if (marquee == Back) {
        scroll = 0;
        marquee = Idle;
        // A pointer that is here now, even one that came back during the return, must leave before
        // the next scroll.
        played = hovered;
        update();
    }
}

void ElideLabel::enterEvent(QEnterEvent* event)
{
    hovered = true;
    if (!played && marquee == Idle) hoverDelay.start();
    QLabel::enterEvent(event);
}

void ElideLabel::leaveEvent(QEvent* event)
{
    hovered = false;
    hoverDelay.stop();
    played = false;
    startBackScroll();
    QLabel::leaveEvent(event);
}

void ElideLabel::resizeEvent(QResizeEvent* event)
{
    reset();
    QLabel::resizeEvent(event);
}

void ElideLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) reset();
    QLabel::changeEvent(event);
}

void ElideLabel::paintEvent(QPaintEvent* event)
{
    refitText();
    if (scroll < 2) {
        QLabel::paintEvent(event);
        return;
    }
    paintScrolled();
}

void ElideLabel::paintScrolled()
{
    QStyleOption option;
    option.initFrom(this);
    QPalette palette = option.palette;
    const QColor colour = textColor(this);
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        palette.setColor(QPalette::ColorGroup(group), foregroundRole(), colour);
    const int x = int(std::lround(startX - scroll));
    const QRect textRect(x, 0, fullWidth, height());
    const int leftFade = scroll > 0.5 ? 16 : 0;
    // Within half a pixel of the end the right fade goes, leaving the last letters at full
    // strength.
    const int rightFade = overflowPx - scroll >= 0.5 ? 14 : 0;

    QPainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(font());
    drawTextBand(painter, QRect(leftFade, 0, width() - leftFade - rightFade, height()), 1.0, textRect,
                 palette);
    for (int i = 0; i < leftFade; ++i)
        drawTextBand(painter, QRect(i, 0, 1, height()), (i + 1) / 16.0, textRect, palette);
    for (int i = 0; i < rightFade; ++i)
        drawTextBand(painter, QRect(width() - 14 + i, 0, 1, height()), 1 - i / 14.0, textRect, palette);
}

void ElideLabel::drawTextBand(QPainter& painter, const QRect& clip, double opacity, const QRect& textRect,
                              const QPalette& palette)
{
    if (clip.width() <= 0) return;
    painter.save();
    painter.setClipRect(clip);
    painter.setOpacity(opacity);
    // The whole text is drawn for each band and the clip picks the part, so neighbouring columns
    // line up.
    style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                          palette, true, full, foregroundRole());
    painter.restore();
}
