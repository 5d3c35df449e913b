/*
 * Looks for an icon file on each call and falls back to painting one, so callers get a usable icon
 * without checking for the file.
 */
#include "gui/connection/pages/brand-icon.h"

#include "gui/base/theme-engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

QIcon brandIcon()
{
    return brandIconFrom(QCoreApplication::applicationDirPath());
}

QIcon brandIconFrom(const QString& folder)
{
    const QString file = folder + QStringLiteral("/orvo-icon.png");
    if (QFileInfo::exists(file)) {
        const QIcon icon(file);
        // A QIcon can be non-null although its image cannot be read, so the list of sizes is
        // checked too.
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    }
    return QIcon(brandShield());
}

QPixmap brandShield()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    // The outline mirrors around x = 32 (sides at 10 and 54) and ends where it began.
    QPainterPath shield(QPointF(32, 6));
    shield.cubicTo(QPointF(40, 10), QPointF(48, 12), QPointF(54, 12));
    shield.lineTo(54, 30);
    shield.cubicTo(QPointF(54, 44), QPointF(44, 54), QPointF(32, 58));
    shield.cubicTo(QPointF(20, 54), QPointF(10, 44), QPointF(10, 30));
    shield.lineTo(10, 12);
    shield.cubicTo(QPointF(16, 12), QPointF(24, 10), QPointF(32, 6));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shield, tc(QColor(154, 154, 163)));
    return pixmap;
}
