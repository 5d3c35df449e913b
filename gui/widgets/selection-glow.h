// The soft warm halo of a selected radio mark or a checked switch's knob: a
// mouse-transparent sibling widget that draws one cached pixmap centred on an
// anchor point of its target and follows the target wherever it moves.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

// The look of a halo: the glowing dot's diameter, the radius of the disc every
// layer starts from, and the half side of the pixmap (where the halo ends).
struct GlowSpec
{
    int size;
    float blur;
    int radius;
};

// Radio marks and the knob of a checked switch.
inline constexpr GlowSpec kAccentGlow{12, 6.0f, 23};
inline constexpr GlowSpec kToggleGlow{20, 10.0f, 26};

class SelectionGlow : public QWidget
{
    Q_OBJECT
public:
    // Lives in `host` when given, else in the target's parent; does not place
    // itself (call syncGlow). Goes away with the target.
    SelectionGlow(QWidget* target, const GlowSpec& spec, const QColor& colour, const QPointF& anchor,
                  QWidget* host = nullptr);

    QWidget* target() const { return targetWidget; }
    QWidget* host() const { return hostWidget; }
    const QPixmap& pixmap() const { return halo; }

    // The point in the target's coordinates the halo is centred on.
    QPointF anchor() const { return anchorPoint; }
    void setAnchor(const QPointF& point) { anchorPoint = point; }

    // The owner's wish to show the halo (it also hides with its target).
    bool isShown() const { return shown; }
    void setShown(bool on) { shown = on; }

    friend void syncGlow(SelectionGlow* glow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void raiseLaterSiblings();

    QPointer<QWidget> targetWidget;
    QPixmap halo;
    QPointF anchorPoint;
    QPointer<QWidget> hostWidget;
    bool shown = true;
    // Whether the siblings created after the target were raised above the halo
    // in the current parent.
    bool stacked = false;
};

// Places the glow: parent, event filters up to the host, stacking, geometry
// centred on the anchor, visibility.
void syncGlow(SelectionGlow* glow);

// An accent halo centred on a 24 x 24 radio icon, placed at once.
SelectionGlow* glowSelected(QWidget* target, QWidget* host);

// The halo pixmap for a look at a device pixel ratio, built once per process.
QPixmap glowPixmap(const GlowSpec& spec, const QColor& colour, double dpr);

// How many looks the process-wide cache holds.
int glowCacheCount();
