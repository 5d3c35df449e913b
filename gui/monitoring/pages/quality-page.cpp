#include "gui/monitoring/pages/quality-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/monitoring/health-colours.h"
#include "gui/monitoring/pages/page-parts.h"
#include "gui/widgets/latency-trend.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

using namespace HealthColours;

const QString kMutedText = QLatin1String(kMuted);

QString cardSheet()
{
    return QStringLiteral("QFrame{background-color:%1;border:none;border-radius:12px;}")
        .arg(pageColour(QLatin1String(kCardColour)));
}

} // namespace

QualityPage::QualityPage(const ToolkitHost& host, const QStringList& serviceNames, Open open, QWidget* parent)
    : QWidget(parent), open_(std::move(open))
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(0);
    // The figures keep 16 px sides; the rows below keep their own, so their
    // chevrons end on the axis of every page.
    auto* figures = new QWidget;
    auto* padded = new QVBoxLayout(figures);
    padded->setContentsMargins(16, 0, 16, 0);
    padded->setSpacing(0);
    hero_ = pageLabel(QString(), 24, 700, QLatin1String(kGood));
    padded->addWidget(hero_);
    padded->addSpacing(2);
    sub_ = pageLabel(QString(), 12, 500, kMutedText);
    padded->addWidget(sub_);
    padded->addSpacing(10);
    padded->addWidget(serverCard());
    padded->addSpacing(10);
    padded->addWidget(tileGrid(host, serviceNames));
    padded->addSpacing(10);
    padded->addWidget(
        pageLabel(t("Latency trend, 7 days", "Задержка за 7 дней"), 13, 600, QLatin1String(kTextSoft)));
    padded->addSpacing(4);
    trend_ = new LatencyTrend;
    trend_->setFixedHeight(64);
    trend_->setMinimumWidth(90);
    padded->addWidget(trend_);
    padded->addSpacing(8);
    layout->addWidget(figures);
    const struct
    {
        QString title, subtitle;
        OrvoUi::PageId page;
    } rows[] = {
        {t("Service health", "Мониторинг сервисов"),
         t("Live latency and uptime through the tunnel", "Задержка и доступность через туннель сейчас"),
         OrvoUi::PageId::Health},
        {t("Network comparison", "Сравнение сетей"),
         t("Quality on each network you've used", "Качество в каждой сети, где ты был"),
         OrvoUi::PageId::Networks},
        {t("Uptime history", "История доступности"),
         t("Day-by-day uptime and drop timeline", "Доступность по дням и хронология дропов"),
         OrvoUi::PageId::History},
    };
    for (const auto& row : rows) {
        if (row.page != OrvoUi::PageId::Health) layout->addSpacing(2);
        const OrvoUi::PageId page = row.page;
        layout->addWidget(makeRow(
            host, QPixmap(), row.title, row.subtitle, chevronSlot(),
            [this, page] {
                if (open_) open_(page);
            },
            tc(QColor(0xE4, 0xE4, 0xE7))));
    }
    layout->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(buildSubPage(host, t("Quality dashboard", "Панель качества"), body, nullptr, 10, 6, 4,
                                 nullptr, nullptr, nullptr));
    layout->setContentsMargins(0, 6, 0, 6);
}

QWidget* QualityPage::serverCard()
{
    auto* card = new QFrame;
    card->setStyleSheet(cardSheet());
    auto* box = new QHBoxLayout(card);
    box->setContentsMargins(12, 8, 12, 8);
    box->setSpacing(8);
    serverLabel_ = pageLabel(QString(), 13, 600, QLatin1String(kTextSoft));
    box->addWidget(serverLabel_, 1);
    serverMs_ = new QLabel;
    serverMs_->setFont(refFont(13, 700, 0));
    serverMs_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->addWidget(serverMs_);
    return card;
}

QWidget* QualityPage::tileGrid(const ToolkitHost& host, const QStringList& names)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int i = 0; i < names.size(); ++i) {
        auto* tile = new QFrame;
        tile->setFixedHeight(52);
        tile->setStyleSheet(cardSheet());
        tile->setCursor(Qt::PointingHandCursor);
        auto* box = new QVBoxLayout(tile);
        box->setContentsMargins(8, 6, 8, 6);
        box->setSpacing(1);
        QLabel* name = pageLabel(names[i], 11, 600, QLatin1String(kTextSoft));
        QLabel* value = pageLabel(QStringLiteral("—"), 13, 700, kMutedText);
        box->addWidget(name);
        box->addWidget(value);
        if (host.window) tile->installEventFilter(host.window);
        if (host.addRowAction)
            host.addRowAction(tile, [this] {
                if (open_) open_(OrvoUi::PageId::Health);
            });
        layout->addWidget(tile, i / 4, i % 4);
        tiles_.append(qMakePair(name, value));
        tileFrames_.append(tile);
    }
    return grid;
}

void QualityPage::fill(const QualityFigures& f)
{
    setPageLabel(hero_, f.hero, f.heroColour);
    sub_->setText(f.sub);
    serverLabel_->setText(f.serverText);
    setPageLabel(serverMs_, f.serverMs, f.serverMsColour);
    for (qsizetype j = 0; j < qMin(tiles_.size(), f.tiles.size()); ++j)
        setPageLabel(tiles_[j].second, f.tiles[j].value, f.tiles[j].colour);
    trend_->days = chartDays(f.trend);
    trend_->update();
}
