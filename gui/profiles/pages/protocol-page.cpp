#include "gui/profiles/pages/protocol-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/pages/page-helpers.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/selection-glow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QLabel* protoRadioLabel(int state)
{
    auto* radio = new QLabel;
    radio->setFixedSize(24, 24);
    radio->setPixmap(protoRadioPixmap(state));
    radio->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    return radio;
}

QLayout* protoRowTexts(const ProtoChoice& choice, bool fixedTitleHeight)
{
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 14, 0, 4);
    texts->setSpacing(10);
    auto* title = new QLabel(choice.title);
    title->setFont(refFont(15, 600, 0));
    if (fixedTitleHeight) title->setFixedHeight(24);
    title->setStyleSheet(themed(QStringLiteral("color:#E4E4E7;background:transparent;border:none;")));
    texts->addWidget(title);
    auto* description = new QLabel(choice.description);
    description->setFont(refFont(13, 500, 0));
    description->setWordWrap(true);
    description->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    texts->addWidget(description);
    return texts;
}

ProtocolPage::ProtocolPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent), window_(host.window)
{
    auto* body = new QWidget;
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(16, 6, 16, 6);
    bodyBox->setSpacing(0);
    auto* subtitle = new QLabel(t("Choose an installed protocol or add a new one.",
                                  "Выберите установленный протокол или добавьте новый."));
    subtitle->setFont(refFont(16, 400, 0));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    bodyBox->addWidget(subtitle);
    bodyBox->addSpacing(12);
    auto* rows = new QWidget;
    list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    bodyBox->addWidget(rows, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSubPage(host, t("VPN protocol", "VPN-протокол"), body, nullptr, 10, 6, 4, nullptr,
                                   nullptr, nullptr));
    bodyBox->setContentsMargins(16, 6, 16, 6);
}

void ProtocolPage::setChoices(const QList<ProtoChoice>& choices)
{
    if (!list) return;
    clearLayout(list);
    for (const ProtoChoice& choice : choices) {
        auto* row = new ClickFrame;
        row->setMinimumHeight(72);
        row->setObjectName(QStringLiteral("srvRow"));
        row->setStyleSheet(
            themed(QStringLiteral("#srvRow{background:transparent;}#srvRow:hover{background-color:"
                                  "rgba(250,250,250,20);border-radius:8px;}")));
        if (window_) row->installEventFilter(window_);
        const QString id = choice.id;
        row->action = [this, id] { emit protocolPicked(id); };
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(16, 0, 12, 0);
        box->setSpacing(12);
        QLabel* radio = protoRadioLabel(choice.state);
        box->addWidget(radio, 0, Qt::AlignVCenter);
        if (choice.state == ProtoActive) glowSelected(radio, nullptr); // in its row, now that it has one
        box->addLayout(protoRowTexts(choice, true), 1);
        list->addWidget(row);
    }
    list->addStretch();
}
