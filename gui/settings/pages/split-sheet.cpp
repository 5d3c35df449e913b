/*
 * Fills a bottom sheet with an explanation of split tunnelling and two rows, one for sites and one
 * for applications. The texts come from SplitStatus, which is told the state of the application
 * split by the caller. Each row's callback goes through closeThen, so the sheet is closed before
 * the page opens. The order is fixed: open the overlay, fill its layout, then fit and show it.
 */
#include "gui/settings/pages/split-sheet.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/split-status.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace SplitSheet {

namespace {

QWidget* header(const SplitStatus::Sheet& texts)
{
    auto* block = new QWidget;
    block->setStyleSheet(QStringLiteral("background:transparent;"));
    QVBoxLayout* box = PageParts::vbox(block, 0, 0, 0, 0);
    box->setSpacing(8);
    QLabel* title = wrappedLabel(texts.title, 24, 500, "#FAFAFA");
    title->setFont(refFont(24, 500, 0.4));
    box->addWidget(title);
    // Rich text is used for the 26 px line height, which a plain QLabel cannot set. The
    // explanation is therefore escaped, or a character such as < in it would be read as markup.
    QLabel* text = wrappedLabel(QStringLiteral("<p style=\"line-height:26px;margin:0\">%1</p>")
                                    .arg(texts.explanation.toHtmlEscaped()),
                                16, 400, "#E4E4E7");
    text->setTextFormat(Qt::RichText);
    box->addWidget(text);
    return block;
}

} // namespace

Rows open(const PreferencePorts& ports, bool appSplitEnabled, std::function<void()> openSites,
          std::function<void()> openApps)
{
    Rows rows;
    // Without sheets both row pointers stay null and neither callback is run, so callers check the
    // rows before using them.
    if (!ports.sheets) return rows;
    BottomSheets& sheets = *ports.sheets;
    const SplitStatus::Sheet texts = SplitStatus::sheet(appSplitEnabled);
    QVBoxLayout* layout = sheets.openSheetOverlay();
    layout->setContentsMargins(16, 10, 16, 16);
    layout->addWidget(header(texts));
    layout->addSpacing(30);
    const QColor bright = tc(QColor(250, 250, 250));
    rows.sites = makeRow(ports.host, QPixmap(), texts.sitesTitle, texts.sitesSubtitle, chevronSlot(),
                         sheets.closeThen(std::move(openSites)), bright);
    rows.apps = makeRow(ports.host, QPixmap(), texts.appsTitle, texts.appsSubtitle, chevronSlot(),
                        sheets.closeThen(std::move(openApps)), bright);
    layout->addWidget(rows.sites);
    layout->addWidget(rows.apps);
    layout->addStretch(1);
    // Comes last, when the rows and the closing stretch are already in the layout.
    sheets.fitAndShowSheet(SplitStatus::kSheetHeight, true);
    return rows;
}

} // namespace SplitSheet
