#include "gui/profiles/pages/plans-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/row-builders.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Titles and subtitles by their size: the dark theme's colours as they stand,
// mapped for the light theme, where they would vanish on the pale card.
void recolourLabels(QWidget* row)
{
    const QString style = QStringLiteral("color:%1;background:transparent;border:none;");
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) continue;
        const int size = label->font().pixelSize();
        if (size == 15)
            label->setStyleSheet(style.arg(tc(QColor(0xFA, 0xFA, 0xFA)).name()));
        else if (size == 13)
            label->setStyleSheet(style.arg(tc(QColor(0xA1, 0xA1, 0xAA)).name()));
    }
}

} // namespace

PlansPage::PlansPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(16, 6, 16, 6);
    box->setSpacing(12);
    auto* intro = new QLabel(
        t("Choose the way that fits you best.", "Выберите способ подключения, который подходит именно вам."));
    intro->setWordWrap(true);
    intro->setStyleSheet(themed(
        QStringLiteral("font-size:13px;font-weight:500;color:#A1A1AA;background:transparent;border:none;")));
    box->addWidget(intro);
    box->addSpacing(6);
    const QColor colour = tc(QColor(228, 228, 231));
    QFrame* owg = makeRow(
        host, makeIcon(IconShield, colour, 24), QStringLiteral("ORVO OWG"),
        t("An obfuscated tunnel for comfortable everyday work, large downloads and video. Access to most "
          "sites.\n"
          "Included with your server",
          "Обфусцированный туннель для комфортной работы, больших загрузок и видео. Доступ к большинству "
          "сайтов.\n"
          "включено в ваш сервер"),
        chevronSlot(), [this] { emit owgHintRequested(); }, colour);
    QFrame* vless = makeRow(
        host, makeIcon(IconGlobe, colour, 24), QStringLiteral("ORVO VLESS"),
        t("Helps you stay connected when sites and apps are unavailable or restricted in your region.\nFree",
          "Помогает оставаться на связи, когда сайты и приложения недоступны или ограничены в вашем "
          "регионе.\n"
          "Бесплатно"),
        chevronSlot(), [this] { emit vlessHintRequested(); }, colour);
    recolourLabels(owg);
    recolourLabels(vless);
    box->addWidget(wrapBadgeCard(owg, t("Recommended", "Рекомендуется"), 0));
    box->addWidget(wrapBadgeCard(vless, QString(), 0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        buildSubPage(host, QStringLiteral("VPN ORVO"), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
    box->setContentsMargins(16, 6, 16, 6);
}
