#include "gui/profiles/pages/protocol-settings-page.h"

#include "gui/base/theme-engine.h"
#include "gui/profiles/pages/page-helpers.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/row-builders.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel* chevronIcon()
{
    auto* label = new QLabel;
    label->setFixedSize(24, 24);
    label->setPixmap(makeIcon(IconChevronRight, tc(QColor(0xE4, 0xE4, 0xE7)), 24));
    label->setScaledContents(true);
    label->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    return label;
}

ProtocolSettingsPage::ProtocolSettingsPage(const ToolkitHost& host, QWidget* parent)
    : QWidget(parent), kit(host)
{
    auto* content = new QWidget;
    body = new QVBoxLayout(content);
    body->setSpacing(0);
    QLabel* titleOut = nullptr;
    QWidget* page = buildSubPage(host, QString(), content, nullptr, 10, 6, 4, &titleOut, nullptr, nullptr);
    title = titleOut;
    body->setContentsMargins(16, 6, 16, 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void ProtocolSettingsPage::fill(const QString& id)
{
    if (!body) return;
    clearLayout(body);
    const QString name = protoTitle(id);
    if (auto* elide = dynamic_cast<ElideLabel*>(title))
        elide->setText(protoSettingsTitle(id));
    else if (title)
        title->setText(protoSettingsTitle(id));
    for (const ProtoSettingsRow& row : protoSettingsRows(id)) {
        const ProtoSettingsAction action = row.action;
        const QColor colour = tc(row.destructive ? QColor(0xE7, 0x5C, 0x5C) : QColor(0xE4, 0xE4, 0xE7));
        body->addWidget(clickRow(
            kit, row.title, QString(), row.chevron ? chevronIcon() : nullptr,
            [this, action, id, name] { emit rowPicked(action, id, name); }, colour));
    }
    body->addSpacing(16);
    body->addStretch(1);
}
