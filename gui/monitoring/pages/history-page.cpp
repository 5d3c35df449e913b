#include "gui/monitoring/pages/history-page.h"

#include "gui/base/text-translation.h"
#include "gui/monitoring/health-colours.h"
#include "gui/monitoring/pages/page-parts.h"
#include "gui/widgets/day-bars.h"
#include "gui/widgets/page-scaffold.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace {

const QString kMutedText = QLatin1String(HealthColours::kMuted);

QVBoxLayout* bareColumn(int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QLabel* figureLabel(const QString& text, const QString& colour, int minWidth, const QString& tooltip)
{
    QLabel* label = pageLabel(text, 13, 600, colour);
    label->setMinimumWidth(minWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setToolTip(tooltip);
    return label;
}

} // namespace

HistoryPage::HistoryPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(0);
    summary_ = pageLabel(QString(), 16, 600, QLatin1String(kTextBright), true);
    layout->addWidget(summary_);
    layout->addSpacing(6);
    layout->addWidget(
        pageLabel(t("Day-by-day reach of each service through the tunnel, and a timeline of every "
                    "drop with its duration. Recorded while Service health is open.",
                    "Доступность каждого сервиса через туннель по дням и хронология всех "
                    "дропов с их длительностью. Записывается, пока открыт «Мониторинг "
                    "сервисов»."),
                  13, 400, kMutedText, true));
    layout->addSpacing(10);
    auto* content = new QWidget;
    auto* contentLayout = bareColumn(0);
    content->setLayout(contentLayout);
    rows_ = bareColumn(0);
    contentLayout->addLayout(rows_);
    contentLayout->addSpacing(10);
    contentLayout->addWidget(
        pageLabel(t("Recent drops", "Последние дропы"), 14, 600, QLatin1String(kTextSoft)));
    contentLayout->addSpacing(4);
    drops_ = bareColumn(4);
    contentLayout->addLayout(drops_);
    contentLayout->addStretch(1);
    layout->addWidget(content, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(buildSubPage(host, t("Uptime history", "История доступности"), body, nullptr, 10, 6, 4,
                                 nullptr, nullptr, nullptr));
    layout->setContentsMargins(16, 6, 16, 6);
}

void HistoryPage::fill(const UptimeFigures& figures)
{
    clearLayout(rows_);
    clearLayout(drops_);
    for (const UptimeRowFigures& row : figures.rows)
        addShown(rows_, this->row(row));
    rows_->addStretch(1);
    if (figures.drops.isEmpty()) addShown(drops_, pageLabel(noDropsText(), 12, 500, kMutedText));
    for (const DropLine& drop : figures.drops)
        addShown(drops_, pageLabel(drop.text, 12, 500, drop.colour));
    summary_->setText(figures.summary);
}

QWidget* HistoryPage::row(const UptimeRowFigures& f)
{
    auto* row = new QFrame;
    row->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(10);
    QLabel* name = pageLabel(f.name, 14, 600, QLatin1String(kTextBright));
    name->setMinimumWidth(86);
    box->addWidget(name);
    auto* bars = new DayBars;
    bars->setFixedHeight(34);
    bars->setMinimumWidth(90);
    bars->setToolTip(t("Uptime per day, last 7 days", "Доступность по дням, последние 7"));
    bars->days = chartDays(f.days);
    box->addWidget(bars, 1);
    box->addWidget(figureLabel(f.upText, f.upColour, 48,
                               t("Uptime over the last 7 days", "Доступность за последние 7 дней")));
    box->addWidget(figureLabel(QString::number(f.drops), f.dropsColour, 28, f.dropsTooltip));
    return row;
}
