#include "gui/widgets/widget-theme.h"

#include "gui/base/theme-engine.h"

#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

QColor textColor(const QWidget* widget)
{
    static const QRegularExpression pattern(QStringLiteral("color\\s*:\\s*#([0-9A-Fa-f]{6})"));
    const QRegularExpressionMatch match = pattern.match(widget->styleSheet());
    if (match.hasMatch()) return QColor(QLatin1Char('#') + match.captured(1));
    return widget->palette().color(widget->foregroundRole());
}

void setTreeEnabled(QWidget* root, bool on)
{
    const char* property = "orvoLiveQss";
    // The saved sheet counts once set, even when empty, so that a label without a
    // sheet of its own gets its look back and a second disable keeps the first save.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const QVariant saved = label->property(property);
        if (on) {
            if (saved.isValid()) label->setStyleSheet(saved.toString());
            continue;
        }
        if (!saved.isValid()) label->setProperty(property, label->styleSheet());
        label->setStyleSheet(
            themed(QStringLiteral("color:@textDisabled@;background:transparent;border:none;")));
    }
    // Toggles live in the widget toolkit, which builds on this library: find them by class name.
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (child->inherits("Toggle")) child->setEnabled(on);
    }
    root->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
