#include "gui/provisioning/pages/sheet-parts.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

QLabel* sheetLabel(const QString& text, int px, int weight, double spacing, const char* colour)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(refFont(px, weight, spacing));
    label->setStyleSheet(
        themed(QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour))));
    return label;
}

QVBoxLayout* openBackSheet(BottomSheets& sheets, int bottomMargin)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    emptyLayout(layout);
    layout->setContentsMargins(4, 0, 4, bottomMargin);
    auto* back = new QToolButton;
    back->setIcon(QIcon(makeIcon(IconBack, tc(QColor(0xE4, 0xE4, 0xE7)), 52)));
    back->setIconSize(QSize(24, 24));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;}"));
    QObject::connect(back, &QToolButton::clicked, back, sheets.closeThen(nullptr));
    addSheetHeader(layout, back, 14);
    return layout;
}
