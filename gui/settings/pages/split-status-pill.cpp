/*
 * Builds the home page's split status pill and writes its one-line status. The constructor lays
 * out icon, label and chevron but leaves the label empty until showStatus or showSplitStatus is
 * called.
 */
#include "gui/settings/pages/split-status-pill.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/split-status.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>

void showSplitStatus(QLabel* label, bool appSplitEnabled)
{
    if (!label) return;
    // Measured in the font that the pill gives its label. A label in another font would be cut at
    // the wrong width, so change both places together.
    const QFontMetrics metrics(refFont(13, 500, 0));
    // The label holds the shortened text, so the full status cannot be read back from it.
    label->setText(metrics.elidedText(SplitStatus::statusText(appSplitEnabled), Qt::ElideRight,
                                      SplitStatus::kStatusWidth));
}

namespace {

QLabel* iconLabel(int icon, int px)
{
    auto* label = new QLabel;
    label->setFixedSize(px, px);
    label->setPixmap(makeIcon(icon, tc(QColor(228, 228, 231)), px));
    label->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    return label;
}

} // namespace

SplitStatusPill::SplitStatusPill(QWidget* parent) : SplitPill(parent)
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(12, 0, 14, 0);
    box->setSpacing(8);
    box->addWidget(iconLabel(IconSplit, 24));
    label = new QLabel;
    label->setFont(refFont(13, 500, 0));
    label->setStyleSheet(themed(QStringLiteral("background:transparent;border:none;color:#A1A1AA;")));
    box->addWidget(label);
    box->addWidget(iconLabel(IconChevronDown, 16));
}
