/*
 * Shows the state of the running subscription fetches as a line of text over a bar. Each call of
 * showFetches sets the whole strip anew from the given object, so the strip keeps no progress of
 * its own and hides itself once the count is zero.
 */
#include "gui/profiles/pages/fetch-progress-strip.h"

#include "gui/base/theme-engine.h"
#include "gui/profiles/subscription-list-rows.h"
#include "gui/widgets/paint-helpers.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The bar's full length when progress is measured against a total size.
constexpr int kSteps = 1000;

} // namespace

FetchProgressStrip::FetchProgressStrip(QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 2, 0, 2);
    box->setSpacing(6);
    text = new QLabel;
    text->setFont(refFont(13, 500, 0));
    text->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    box->addWidget(text);
    progress = new QProgressBar;
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    progress->setStyleSheet(
        themed(QStringLiteral("QProgressBar{background-color:@bgPanel@;border:none;border-radius:2px;}"
                              "QProgressBar::chunk{background-color:@accentDefault@;border-radius:2px;}")));
    box->addWidget(progress);
    hide();
}

void FetchProgressStrip::showFetches(const SubscriptionFetches& fetches)
{
    if (fetches.count() == 0) {
        hide();
        return;
    }
    text->setText(fetches.text());
    const qint64 total = fetches.total();
    // Stages describe a single fetch, so with several under way the bar falls back to the amounts
    // received.
    if (fetches.count() == 1 && fetches.stagedTotal() > 0) {
        progress->setRange(0, fetches.stagedTotal());
        progress->setValue(fetches.stagedDone());
    } else if (total > 0) {
        progress->setRange(0, kSteps);
        // Scaled in 64 bits before narrowing, as QProgressBar takes int: 300 received of 1200
        // gives 250 of 1000 steps. The cap holds the bar at full if more arrives than the total
        // announced.
        progress->setValue(int(qMin<qint64>(kSteps, fetches.received() * kSteps / total)));
    } else {
        progress->setRange(0, 0); // the size is not known yet: a moving bar
    }
    setVisible(true);
}
