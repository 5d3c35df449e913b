/*
 * Builds the service health page once and afterwards only changes its contents. The constructor
 * lays out a fixed header over a sheet whose body holds the summary texts, three links to other
 * pages and a scrolling list of services. fill() replaces that list and updates the texts from
 * figures worked out elsewhere. Clicks leave through the actions given to the constructor, and
 * visibility changes through onShownChanged, so the page itself starts no probes.
 */
#include "gui/monitoring/pages/health-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/monitoring/health-colours.h"
#include "gui/monitoring/pages/page-parts.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/sparkline.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

using namespace HealthColours;

const QString kMutedText = QLatin1String(kMuted);

QFrame* pageRow(const ToolkitHost& host, const QString& title, const QString& subtitle,
                std::function<void()> onClick)
{
    return makeRow(host, QPixmap(), title, subtitle, chevronSlot(), std::move(onClick),
                   tc(QColor(0xE4, 0xE4, 0xE7)));
}

} // namespace

// header() and body() also create the widgets kept as members: the reset button, the three
// changing labels and the list layout. fill() uses the labels and the layout without a check, so
// they must exist by the time the constructor returns.
HealthPage::HealthPage(const ToolkitHost& host, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(header(host));
    auto* background = new LuxBg;
    background->panelTop = 6;
    auto* backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(10, 10, 10, 10);
    backgroundLayout->setSpacing(0);
    auto* card = new LuxSheet;
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 6, 0, 6);
    cardLayout->addWidget(body(host), 1);
    backgroundLayout->addWidget(card);
    // The stretch of 1 gives the sheet all the height left under the 56-pixel header.
    page->addWidget(background, 1);
}

QWidget* HealthPage::header(const ToolkitHost& host)
{
    auto* header = new QWidget;
    header->setFixedHeight(56);
    auto* box = new QHBoxLayout(header);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(backArrowButton(host));
    // This stretch and the one after the title share the spare width equally, which holds the
    // title midway between the back and reset buttons.
    box->addStretch();
    auto* title = new QLabel(t("Service health", "Мониторинг сервисов"));
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setFont(refFont(18, 600, 0));
    box->addWidget(title);
    box->addStretch();
    reset_ = new QToolButton;
    reset_->setFixedSize(48, 48);
    reset_->setIcon(QIcon(makeIcon(IconRefresh, tc(QColor(0xA1, 0xA1, 0xAA)), 52)));
    reset_->setIconSize(QSize(20, 20));
    reset_->setCursor(Qt::PointingHandCursor);
    reset_->setToolTip(t("Reset baseline", "Сбросить эталон"));
    reset_->setStyleSheet(themed(QStringLiteral("QToolButton{background:transparent;border:none;}")));
    connect(reset_, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a page made without this action just ignores
        // the click.
        if (actions_.resetBaseline) actions_.resetBaseline();
    });
    box->addWidget(reset_);
    return header;
}

QWidget* HealthPage::body(const ToolkitHost& host)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    // No padding on the right: the rows keep their own, so their chevrons and
    // figures end on the axis of every page; the texts keep their side.
    layout->setContentsMargins(16, 6, 0, 6);
    layout->setSpacing(0);
    // The summary, network and baseline labels start out empty; their texts arrive with the first
    // fill().
    summary_ = pageLabel(QString(), 16, 600, QLatin1String(kTextBright), true);
    layout->addWidget(summary_);
    layout->addSpacing(6);
    QLabel* about = pageLabel(t("Latency and uptime of foreign services through the tunnel. Baseline — the "
                                "first healthy probes on this server; the delta shows how much slower or "
                                "faster it got.",
                                "Задержка и доступность зарубежных сервисов через туннель. Эталон — первые "
                                "удачные замеры на этом сервере; разница показывает, насколько стало "
                                "медленнее или быстрее."),
                              13, 400, kMutedText, true);
    layout->addWidget(about);
    layout->addSpacing(6);
    netLine_ = pageLabel(QString(), 13, 600, QLatin1String(kTextSoft), true);
    layout->addWidget(netLine_);
    layout->addSpacing(2);
    // Makes the click handler for one link. The inner lambda captures the page id by value,
    // because the parameter is gone by the time the row is clicked.
    const auto open = [this](OrvoUi::PageId page) {
        return [this, page] {
            if (actions_.open) actions_.open(page);
        };
    };
    layout->addWidget(pageRow(host, t("Network comparison", "Сравнение сетей"),
                              t("Quality of the tunnel on each network", "Качество туннеля в каждой сети"),
                              open(OrvoUi::PageId::Networks)));
    layout->addSpacing(2);
    layout->addWidget(
        pageRow(host, t("Uptime history", "История доступности"),
                t("Day-by-day uptime and drop timeline", "Доступность по дням и хронология дропов"),
                open(OrvoUi::PageId::History)));
    layout->addSpacing(2);
    layout->addWidget(pageRow(host, t("Quality dashboard", "Панель качества"),
                              t("Everything about your connection quality at a glance",
                                "Всё о качестве подключения на одном экране"),
                              open(OrvoUi::PageId::Quality)));
    layout->addSpacing(6);
    baseLine_ = pageLabel(QString(), 12, 600, kMutedText, true);
    layout->addWidget(baseLine_);
    // Gives the texts the right margin that the layout leaves out. A new label placed directly in
    // this layout needs the same, or its text runs to the sheet's edge.
    for (QLabel* text : {summary_, about, netLine_, baseLine_})
        text->setContentsMargins(0, 0, 16, 0);
    layout->addSpacing(8);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:none;}"));
    // The viewport is a widget of its own inside the scroll area and needs its own transparent
    // style for the sheet to show through behind the rows.
    area->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* content = new QWidget;
    // fill() puts the rows in this layout and empties it again on the next call, so anything else
    // added here would not last.
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    area->setWidget(content);
    polishScrollArea(area);
    // Only the list takes the spare height and scrolls; the texts and links above it stay in
    // place.
    layout->addWidget(area, 1);
    return body;
}

// Rebuilds every row instead of updating them, so no pointer to a row or its labels may be kept
// from one call to the next.
void HealthPage::fill(const QList<HealthService>& services, const HealthPageFigures& figures,
                      const QString& netLine)
{
    clearLayout(list_);
    // Services and figures are paired by position, so both lists must be in the same order. If
    // their lengths differ, the surplus is not shown: 5 services with 4 figures give 4 rows.
    const qsizetype n = qMin(services.size(), figures.rows.size());
    for (qsizetype i = 0; i < n; ++i)
        addShown(list_, row(services[i], figures.rows[i]));
    // Takes up the height left below the last row, so a short list stays at the top instead of
    // spreading out.
    list_->addStretch(1);
    summary_->setText(figures.summary);
    netLine_->setText(netLine);
    // The baseline line changes colour along with its text, while the two labels above keep the
    // colour they were built with.
    setPageLabel(baseLine_, figures.baseText, figures.baseColour);
}

// Lays out one service as name, chart, latency over baseline, and uptime. Each row is a layout of
// its own, so the minimum widths of the text columns are what lines them up from row to row; the
// chart has the only stretch and absorbs the rest.
QWidget* HealthPage::row(const HealthService& service, const HealthRowFigures& f)
{
    auto* row = new QFrame;
    row->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(10);
    QLabel* name = pageLabel(service.label, 14, 600, QLatin1String(kTextBright));
    name->setMinimumWidth(86);
    box->addWidget(name);
    auto* spark = new Sparkline;
    spark->setFixedHeight(28);
    spark->setMinimumWidth(90);
    spark->samples = service.history;
    box->addWidget(spark, 1);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("healthLatency"));
    column->setStyleSheet(QStringLiteral("background:transparent;"));
    column->setMinimumWidth(64);
    // Set on the column rather than on a label, so it appears over both the latency and the
    // baseline text: Qt passes a tooltip request that a child does not handle on to its parent.
    column->setToolTip(f.tooltip);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    for (QLabel* label : {pageLabel(f.msText, 13, 600, f.msCol), pageLabel(f.baseText, 11, 500, f.baseCol)}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        stack->addWidget(label);
    }
    box->addWidget(column);
    QLabel* up = pageLabel(f.upText, 12, 500, kMutedText);
    up->setMinimumWidth(42);
    up->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->addWidget(up);
    return row;
}

// Qt also sends this event when a minimised window is restored, not just when the page is switched
// to. The hook is tested because it is empty until the owner sets it after construction, and the
// owner clears it again in its destructor.
void HealthPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (onShownChanged) onShownChanged(true);
}

// Counterpart of showEvent: reports false when the page is switched away from or its window is
// hidden or minimised, which is what makes the owner stop the paced service runs.
void HealthPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (onShownChanged) onShownChanged(false);
}
