/*
 * Renders a blurred halo into a pixmap and keeps a widget showing it centred on a target's anchor.
 * glowPixmap serves each look from a process-wide hash and runs buildHalo only on a miss. The
 * SelectionGlow constructor takes its pixmap there and starts watching the target; syncGlow then
 * settles parent, filters, stacking, geometry and visibility. Call it after construction and after
 * setAnchor or setShown, which merely store their value; later moves reach it through eventFilter.
 */
#include "gui/widgets/selection-glow.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/glow-fields.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

QHash<QString, QPixmap>& glowCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QString cacheKey(const GlowSpec& spec, const QColor& colour, double dpr)
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(spec.size)
        .arg(spec.radius)
        .arg(QString::number(colour.rgba(), 16))
        .arg(dpr);
}

// One blurred layer of the halo, with where its centre lies.
struct GlowLayer
{
    GlowField field;
    int px;
    double centre;
};

// The field is the dot plus a border of `off` on each side. For size 12 at ratio 1, e 24 and s 0
// give off 24, n 60 and centre 29.5, the middle of pixels 0..59; e 16 and s 1 give 32, 76 and
// 37.5.
GlowLayer buildLayer(const GlowSpec& spec, float e, float s, double dpr)
{
    const float off = (s + 1) * e;
    const int n = spec.size + int(2 * off);
    const int px = int(std::lround(n * dpr));
    GlowField field = glowTiers(glowDisc(px, float(dpr * spec.blur)), n, px, int(e), s, dpr);
    return {std::move(field), px, spec.size * dpr * 0.5 + off * dpr - 0.5};
}

QImage buildHalo(const GlowSpec& spec, const QColor& colour, double dpr)
{
    // Two identical inner layers screened together strengthen the inner halo.
    const GlowLayer inner = buildLayer(spec, 24, 0, dpr);
    const GlowLayer outer = buildLayer(spec, 16, 1, dpr);
    const GlowLayer* layers[3] = {&inner, &inner, &outer};
    const int side = int(std::lround(2 * spec.radius * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double c = side * 0.5;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Distances run from pixel centres: with side 46, x 0 gives -22.5 and x 45 gives 22.5,
            // so the halo is symmetric.
            const double dx = x + 0.5 - c;
            const double dy = y + 0.5 - c;
            // Screening multiplies what each layer leaves dark: three taps of 0.5 leave 0.125, so
            // the light is 0.875 and can't pass 1 while the taps stay within 0..1.
            double dark = 1;
            for (const GlowLayer* layer : layers)
                dark *= 1 - glowTap(layer->field, layer->px, layer->px, float(layer->centre + dx),
                                    float(layer->centre + dy));
            const double q = glowFalloff(spec.radius, std::sqrt(dx * dx + dy * dy) / dpr);
            const int alpha = int(255 * (1 - dark) * q + 0.5);
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), qBound(0, alpha, 255)));
        }
    }
    return image;
}

} // namespace

QPixmap glowPixmap(const GlowSpec& spec, const QColor& colour, double dpr)
{
    const QString key = cacheKey(spec, colour, dpr);
    const auto hit = glowCache().constFind(key);
    if (hit != glowCache().constEnd()) return *hit;
    QPixmap pixmap = QPixmap::fromImage(buildHalo(spec, colour, dpr));
    // Makes the pixmap measure in logical pixels, which syncGlow relies on for the size: radius 23
    // at ratio 1.5 is 69 device pixels, but 46 logical ones.
    pixmap.setDevicePixelRatio(dpr);
    glowCache().insert(key, pixmap);
    return pixmap;
}

int glowCacheCount()
{
    return int(glowCache().size());
}

SelectionGlow::SelectionGlow(QWidget* target, const GlowSpec& spec, const QColor& colour,
                             const QPointF& anchor, QWidget* host)
    : QWidget(host ? host : target->parentWidget()), targetWidget(target),
      halo(glowPixmap(spec, colour, target->devicePixelRatioF())), anchorPoint(anchor), hostWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    target->installEventFilter(this);
    // The glow is a child of the host or the target's parent, not of the target, so Qt's ownership
    // alone would leave it behind when the target goes.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
}

void syncGlow(SelectionGlow* glow)
{
    QWidget* target = glow->targetWidget;
    if (!target) return;
    QWidget* parent = target->parentWidget();
    if (!parent) {
        glow->hide();
        return;
    }
    // mapTo below needs an ancestor of the target, so a host that is gone or no longer above it
    // gives way to the direct parent.
    if (!glow->hostWidget || !glow->hostWidget->isAncestorOf(target)) glow->hostWidget = parent;
    QWidget* host = glow->hostWidget;
    // A move of any widget between target and host shifts the halo's place, so each one is
    // watched. Installing the same filter again does not double it.
    for (QWidget* w = parent; w; w = w->parentWidget()) {
        w->installEventFilter(glow);
        if (w == host) break;
    }
    if (glow->parentWidget() != host) {
        // setParent also hides the widget; the setVisible at the end brings it back.
        glow->setParent(host);
        glow->stacked = false;
    }
    if (host == parent && !glow->stacked) glow->raiseLaterSiblings();

    const QPointF p = target->mapTo(host, glow->anchorPoint);
    const QSizeF size = glow->halo.deviceIndependentSize();
    // A 46 px halo for a target at (100, 50) with anchor (12, 12) is centred on (112, 62) and
    // starts at (89, 39).
    glow->setGeometry(int(std::lround(p.x() - size.width() / 2)), int(std::lround(p.y() - size.height() / 2)),
                      int(std::lround(size.width())), int(std::lround(size.height())));
    // isHidden, unlike !isVisible, stays false for a target whose page is not on screen yet, so
    // the glow appears together with it.
    glow->setVisible(glow->shown && !target->isHidden());
}

void SelectionGlow::raiseLaterSiblings()
{
    // Widgets created after the target stay above the halo, in their order.
    const QObjectList children = hostWidget->children();
    bool after = false;
    for (QObject* child : children) {
        if (child == targetWidget) {
            after = true;
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(child);
        if (after && widget && widget != this) widget->raise();
    }
    stacked = true;
}

bool SelectionGlow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == targetWidget) {
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) {
            syncGlow(this);
        } else if (type == QEvent::ParentChange || type == QEvent::ZOrderChange) {
            // The target's place among its siblings may have changed, so the raising has to be
            // done again.
            stacked = false;
            syncGlow(this);
        } else if (type == QEvent::EnabledChange) {
            update();
        }
    } else if (type == QEvent::Move || type == QEvent::Resize) {
        syncGlow(this);
    }
    return false;
}

void SelectionGlow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (targetWidget && !targetWidget->isEnabled()) painter.setOpacity(0.45);
    painter.drawPixmap(0, 0, halo);
}

SelectionGlow* glowSelected(QWidget* target, QWidget* host)
{
    auto* glow = new SelectionGlow(target, kAccentGlow, tc(QColor(253, 186, 116)), QPointF(12.0, 12.0), host);
    syncGlow(glow);
    return glow;
}
