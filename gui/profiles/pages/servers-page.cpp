#include "gui/profiles/pages/servers-page.h"

#include "gui/profiles/pages/page-helpers.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const char kTransparent[] = "background:transparent;border:none;";

QWidget* rowTexts(const QString& name, const QString& subtitle)
{
    auto* column = new QWidget;
    column->setStyleSheet(QString::fromLatin1(kTransparent));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(3);
    auto* title = new ElideLabel(name);
    title->setFont(refFont(15, 600, 0));
    title->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    box->addWidget(title);
    auto* line = new QLabel(subtitle);
    line->setFont(refFont(13, 500, -0.2));
    line->setWordWrap(true);
    line->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    box->addWidget(line);
    return column;
}

} // namespace

ServersPage::ServersPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(0, 0, 0, 0);
    bodyBox->setSpacing(10);
    box = new QWidget;
    list = new QVBoxLayout(box);
    list->setContentsMargins(16, 0, 16, 0);
    list->setSpacing(0);
    bodyBox->addWidget(box);
    setRows({});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        buildSubPage(host, t("Servers", "Серверы"), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
}

void ServersPage::setRows(const QList<ServerListRow>& rows)
{
    if (!list) return;
    clearLayout(list);
    if (rows.isEmpty()) {
        auto* none = new QLabel(t("No servers yet. Import one on the «+» page.",
                                  "Серверов нет. Импортируйте сервер на странице «+»."));
        none->setObjectName(QStringLiteral("muted"));
        none->setWordWrap(true);
        list->addWidget(none);
        return;
    }
    for (const ServerListRow& row : rows) {
        const QString path = row.path;
        addServerRow(
            row.name, row.subtitle, row.isCurrent, [this, path] { emit serverClicked(path); }, row.latency);
    }
}

void ServersPage::addServerRow(const QString& name, const QString& subtitle, bool isCurrent,
                               std::function<void()> onClick, int latency)
{
    auto* row = new ClickFrame;
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QString::fromLatin1(kTransparent));
    row->setMinimumHeight(64);
    row->action = std::move(onClick);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 10, 0, 10);
    box->setSpacing(12);
    auto* badge = new QLabel;
    badge->setFixedSize(32, 32);
    badge->setPixmap(makeServerBadge(IconServer, paletteColor(isCurrent ? kAccentLight : 34)));
    badge->setStyleSheet(QString::fromLatin1(kTransparent));
    box->addWidget(badge, 0, Qt::AlignVCenter);
    box->addWidget(rowTexts(name, subtitle), 1);
    const LatencyLook look = latencyLook(latency);
    if (!look.text.isEmpty()) {
        auto* label = new QLabel(look.text);
        label->setFont(refFont(12, 600, 0));
        // The colours mean the same in both themes: not themed.
        label->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(look.colour));
        box->addWidget(label, 0, Qt::AlignVCenter);
    }
    box->addWidget(chevronSlotSmall(), 0, Qt::AlignVCenter);
    list->addWidget(row);
}

QPixmap makeServerBadge(int icon, const QColor& colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(0.5, 0.5, 31, 31);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, paletteColor(kBgSurfaceAlt).lighter(122));
    fill.setColorAt(1, paletteColor(kBgSurface));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 9, 9);
    QLinearGradient rim(rect.topLeft(), rect.bottomLeft());
    QColor top = paletteColor(kTextPrimary);
    QColor bottom = top;
    top.setAlpha(lightTheme ? 90 : 40);
    bottom.setAlpha(lightTheme ? 40 : 10);
    rim.setColorAt(0, top);
    rim.setColorAt(1, bottom);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1));
    painter.drawRoundedRect(rect, 9, 9);
    painter.drawPixmap(QRect(7, 7, 18, 18), makeIcon(icon, colour, 18));
    return pixmap;
}
