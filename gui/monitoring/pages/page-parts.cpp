#include "gui/monitoring/pages/page-parts.h"

#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QLabel>

QString pageColour(const QString& hex)
{
    if (!lightTheme) return hex;
    return tc(QColor(hex)).name(QColor::HexRgb).toUpper();
}

QString labelSheet(const QString& hex)
{
    return QStringLiteral("color:%1;background:transparent;border:none;").arg(pageColour(hex));
}

QLabel* pageLabel(const QString& text, int pixelSize, int weight, const QString& hex, bool wrap)
{
    auto* label = new QLabel(text);
    label->setFont(refFont(pixelSize, weight, 0));
    label->setStyleSheet(labelSheet(hex));
    label->setWordWrap(wrap);
    return label;
}

void setPageLabel(QLabel* label, const QString& text, const QString& hex)
{
    if (!label) return;
    label->setText(text);
    label->setStyleSheet(labelSheet(hex));
}

void addShown(QBoxLayout* layout, QWidget* widget)
{
    layout->addWidget(widget);
    widget->show();
}

QList<ChartDay> chartDays(const QList<HealthDay>& days)
{
    QList<ChartDay> out;
    out.reserve(days.size());
    for (const HealthDay& day : days)
        out.append({day.label, day.value});
    return out;
}
