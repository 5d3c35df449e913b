#include "gui/provisioning/pages/sheet-parts.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/ready-sheets.h"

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
    addSheetHeader(layout, sheetBackButton(sheets), 14);
    return layout;
}
