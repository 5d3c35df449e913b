/*
 * Animates and paints the connection ring. setState records the state and starts the ticker when
 * there is something to animate; each tick advances the arc's angle and eases the connected level,
 * and painting reads both. The ticker stops itself once the state is not busy and the level has
 * reached its target.
 */
#include "gui/widgets/circle-button.h"

#include "gui/base/connection-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/toolkit-log.h"
#include "gui/widgets/visible-timer.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// "Connect" has a twin elsewhere with another Russian wording: this one is
// told apart by its disambiguation.
QString connectWord()
{
    // translate() returns the source text when it finds no translation, so an unchanged "Connect"
    // leads to the built-in Russian word when `uiRussian` is 1.
    const QString translated = QCoreApplication::translate(kTranslationContext, "Connect", "orb");
    if (translated != QLatin1String("Connect")) return translated;
    return uiRussian == 1 ? QStringLiteral("Подключиться") : translated;
}

} // namespace

CircleButton::CircleButton(QWidget* parent) : QWidget(parent), ticker(new VisibleTimer(16, this))
{
    setFixedSize(220, 220);
    setCursor(Qt::PointingHandCursor);
    connect(ticker, &QTimer::timeout, this, &CircleButton::circleTick);
    QFont probe = font();
    probe.setPixelSize(20);
    probe.setWeight(QFont::Bold);
    toolkitLog(QStringLiteral("circle font: fam=%1 widgetFam=%2 adv=%3")
                   .arg(QFontInfo(probe).family(), font().family())
                   .arg(QFontMetrics(probe).horizontalAdvance(QStringLiteral("Подключиться"))));
}

QString CircleButton::label(int state)
{
    switch (state) {
    case kConnecting:
        return t("Connecting…", "Подключение…");
    case kDisconnecting:
        return t("Disconnecting…", "Отключение…");
    case kConnected:
        return t("Connected", "Подключено");
    default:
        return connectWord();
    }
}

double CircleButton::target() const
{
    return connection == kConnected ? 1.0 : 0.0;
}

void CircleButton::setState(int value)
{
    // Repeating the current state must not restart the clock in the middle of a turn.
    if (value == connection) return;
    connection = value;
    if (isBusyState(value)) {
        clock.restart();
        // Goes with the clock's restart: an old value would make the next step negative.
        lastTickMs = 0;
    }
    // A settled state still needs ticks while the level eases, for example from 0 to 1 after
    // connecting.
    ticker->setWanted(isBusyState(value) || level != target());
    update();
}

void CircleButton::setSheetOpen(bool open)
{
    sheetOpen = open;
    update();
}

// Virtual, so a subclass can supply the time; circleTick reads it only through here.
qint64 CircleButton::elapsedMs() const
{
    return clock.isValid() ? clock.elapsed() : 0;
}

void CircleButton::circleTick()
{
    const qint64 now = elapsedMs();
    qint64 step = now - lastTickMs;
    // Covers a clock that was never started, as when the state goes straight from disconnected to
    // connected: the elapsed time is then 0 on every tick.
    if (step <= 0) step = 16;
    lastTickMs = now;
    // 16 ms turns the arc by 5.76 degrees. The remainder keeps the angle below 360 even after a
    // long gap: 2500 ms from 0 gives 900, stored as 180.
    spin = std::fmod(spin + step * 360.0 / 1000.0, 360.0);
    const double goal = target();
    level += (goal - level) * 0.1;
    // Each tick covers a tenth of what is left (0, 0.1, 0.19, 0.271), so the snap is what ends the
    // easing, after 53 ticks for a full change, and lets the exact comparison below stop the
    // ticker.
    if (std::abs(goal - level) < 0.004) level = goal;
    if (!isBusyState(connection) && level == goal) ticker->setWanted(false);
    update();
}

void CircleButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick) onClick();
    QWidget::mouseReleaseEvent(event);
}

void CircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor idle = tc(QColor(250, 250, 250));
    const QColor accent = tc(QColor(253, 186, 116));
    // Interpolates one channel by the level: from 250 to 116 at 0.5 gives 183.
    const auto blend = [this](int from, int to) { return int(std::floor(from + (to - from) * level)); };
    const QColor k(blend(idle.red(), accent.red()), blend(idle.green(), accent.green()),
                   blend(idle.blue(), accent.blue()), blend(idle.alpha(), accent.alpha()));
    const QPointF c(width() / 2.0, height() / 2.0);
    painter.setBrush(Qt::NoBrush);
    if (isBusyState(connection)) {
        painter.setPen(QPen(k, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts sixteenths of a degree, anticlockwise. At spin 90 the arc starts at 190
        // degrees and runs 160 clockwise to 30.
        painter.drawArc(QRectF(c.x() - 95, c.y() - 95, 190, 190), int((spin + 100) * 16), -160 * 16);
    } else {
        painter.setPen(QPen(k, connection == kConnected ? 2 : 1.5));
        painter.drawEllipse(c, 95, 95);
    }
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(font);
    painter.setPen(k);
    painter.drawText(rect(), Qt::AlignCenter, label(connection).toUpper());
    // Painted last, so it covers ring and word; the alphas equal DimFrame's at full level.
    if (sheetOpen) painter.fillRect(rect(), QColor(0, 0, 0, lightTheme ? 64 : 128));
}
