#include "gui/monitoring/pages/networks-page.h"

#include "gui/base/text-translation.h"
#include "gui/monitoring/health-colours.h"
#include "gui/monitoring/pages/page-parts.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/sparkline.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace {

const QString kMutedText = QLatin1String(HealthColours::kMuted);

} // namespace

NetworksPage::NetworksPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(0);
    summary_ = pageLabel(QString(), 16, 600, QLatin1String(kTextBright), true);
    layout->addWidget(summary_);
    layout->addSpacing(6);
    layout->addWidget(pageLabel(t("Quality of the tunnel on each network you've used — home, mobile, hotel. "
                                  "Recorded while Service health is open; the delta compares each network "
                                  "to the one you're on now.",
                                  "Качество туннеля в каждой сети, где ты был, — дома, в мобильной сети, в "
                                  "отеле. Записывается, пока открыт «Мониторинг сервисов»; разница "
                                  "сравнивает каждую сеть с текущей."),
                                13, 400, kMutedText, true));
    layout->addSpacing(10);
    auto* listWidget = new QWidget;
    list_ = new QVBoxLayout(listWidget);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    layout->addWidget(listWidget, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(buildSubPage(host, t("Network comparison", "Сравнение сетей"), body, nullptr, 10, 6, 4,
                                 nullptr, nullptr, nullptr));
    layout->setContentsMargins(16, 6, 16, 6);
}

void NetworksPage::fill(const NetworkFigures& figures)
{
    clearLayout(list_);
    if (figures.rows.isEmpty()) addShown(list_, pageLabel(noNetworksText(), 13, 400, kMutedText, true));
    for (const NetworkRowFigures& row : figures.rows)
        addShown(list_, this->row(row));
    list_->addStretch(1);
    summary_->setText(figures.summary);
}

QWidget* NetworksPage::row(const NetworkRowFigures& f)
{
    auto* row = new QFrame;
    row->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    row->setToolTip(f.tooltip);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(10);
    QLabel* name = pageLabel(f.label, 14, 600, QLatin1String(kTextBright), true);
    name->setMinimumWidth(90);
    box->addWidget(name);
    auto* spark = new Sparkline;
    spark->setFixedHeight(28);
    spark->setMinimumWidth(70);
    spark->samples = f.samples;
    box->addWidget(spark, 1);
    auto* column = new QWidget;
    column->setStyleSheet(QStringLiteral("background:transparent;"));
    column->setMinimumWidth(70);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    for (QLabel* label :
         {pageLabel(f.msText, 13, 600, f.msColour), pageLabel(f.uptimeText, 11, 500, kMutedText)}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        stack->addWidget(label);
    }
    box->addWidget(column);
    QLabel* delta = pageLabel(f.delta, 11, 600, f.deltaColour);
    delta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    delta->setMinimumWidth(52);
    box->addWidget(delta);
    return row;
}
