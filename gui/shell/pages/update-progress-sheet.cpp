/*
 * Builds the content of the update sheet and switches its bar between a busy state and a measured
 * one. open creates and shows it; afterwards setProgress and showStarting replace the bar's range,
 * value and detail text.
 */
#include "gui/shell/pages/update-progress-sheet.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/shell/log-sizes.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/paint-helpers.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

} // namespace

UpdateProgressSheet* UpdateProgressSheet::open(BottomSheets& sheets, const QString& version)
{
    // The content goes into the overlay's layout before fitAndShowSheet, so that the sheet is
    // fitted with it in place.
    QVBoxLayout* layout = sheets.openSheetOverlay();
    layout->setContentsMargins(16, 10, 16, 24);
    auto* content = new UpdateProgressSheet(version);
    layout->addWidget(content);
    sheets.fitAndShowSheet(0, true);
    return content;
}

// The bar and label start without a parent; adding them to the box layout makes this widget their
// owner.
UpdateProgressSheet::UpdateProgressSheet(const QString& version)
    : progressBar(new QProgressBar), detailLabel(wrappedLabel(QString(), 13, 500, "#A1A1AA"))
{
    setStyleSheet(QStringLiteral("background:transparent;"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(
        wrappedLabel(t("Downloading ORVO %1", "Скачиваем ORVO %1").arg(version), 15, 600, "#E4E4E7"));
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(6);
    progressBar->setRange(0, 0);
    progressBar->setStyleSheet(
        themed(QStringLiteral("QProgressBar{background-color:@bgSurfaceAlt@;border:none;border-radius:3px;}"
                              "QProgressBar::chunk{background-color:@accentLight@;border-radius:3px;}")));
    box->addWidget(progressBar);
    box->addWidget(detailLabel);
    setProgress(0, 0);
}

void UpdateProgressSheet::setProgress(qint64 received, qint64 total)
{
    if (total < 1) {
        // An equal minimum and maximum puts a QProgressBar into its busy state.
        progressBar->setRange(0, 0);
        detailLabel->setText(formattedSize(received));
        return;
    }
    // Per mille keeps the bar's int range whatever the file's size.
    progressBar->setRange(0, 1000);
    // The minimum keeps the bar at its end if more arrives than announced. 3 MB of 12 MB gives
    // 250; the product is computed in 64 bits and cast only after the division.
    progressBar->setValue(int(std::min<qint64>(received, total) * 1000 / total));
    detailLabel->setText(t("%1 of %2", "%1 из %2").arg(formattedSize(received), formattedSize(total)));
}

void UpdateProgressSheet::showStarting()
{
    // The range is set again because the bar may still be busy if the total never became known.
    progressBar->setRange(0, 1000);
    progressBar->setValue(1000);
    detailLabel->setText(t("Starting the installer…", "Запускаем установщик…"));
}
