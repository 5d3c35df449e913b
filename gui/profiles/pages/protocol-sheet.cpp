#include "gui/profiles/pages/protocol-sheet.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/pages/protocol-page.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/dim-frame.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/selection-glow.h"
#include "gui/widgets/sheet-card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* sheetTitles()
{
    auto* header = new QFrame;
    header->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    auto* box = new QVBoxLayout(header);
    box->setContentsMargins(12, 0, 12, 0);
    box->setSpacing(8);
    auto* title = new QLabel(t("VPN protocol", "VPN-протокол"));
    title->setFont(refFont(24, 500, 0.4));
    title->setFixedHeight(36);
    title->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    box->addWidget(title);
    auto* subtitle = new QLabel(t("Choose an installed protocol or add a new one.",
                                  "Выберите установленный протокол или добавьте новый."));
    subtitle->setFont(refFont(16, 400, -0.4));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    box->addWidget(subtitle);
    return header;
}

void addProtoOption(QVBoxLayout* list, QWidget* body, const ProtoChoice& choice, std::function<void()> action)
{
    auto* row = new ClickFrame;
    row->setMinimumHeight(72);
    row->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    row->action = std::move(action);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 12, 0);
    box->setSpacing(12);
    QLabel* radio = protoRadioLabel(choice.state);
    box->addWidget(radio, 0, Qt::AlignVCenter);
    box->addLayout(protoRowTexts(choice, false), 1);
    list->addWidget(row);
    if (choice.state == ProtoActive) glowSelected(radio, body);
}

} // namespace

void openProtocolSheet(BottomSheets& sheets, const QList<ProtoChoice>& choices,
                       std::function<void(const ProtoChoice&)> onPick)
{
    if (sheets.protoOverlay) return;
    QWidget* window = sheets.host().window;
    const int h = window->height();
    const int w = window->width();
    const int top = qMin(h / 10, 68);
    auto* overlay = new QFrame(window);
    sheets.protoOverlay = overlay;
    overlay->setGeometry(0, 0, w, h);
    overlay->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    auto* dim = new DimFrame(overlay);
    dim->setGeometry(overlay->rect());
    dim->setColor(QColor(9, 9, 11));
    BottomSheets* slotsOf = &sheets;
    dim->action = [slotsOf] { slotsOf->closeProtoSheet(); };

    auto* card = new SheetCard(overlay);
    card->setObjectName(QStringLiteral("protoSheetCard"));
    card->setStyleSheet(themed(
        QStringLiteral("QWidget#protoSheetCard{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 "
                       "@bgPanelAlt@,stop:1 "
                       "@bgPanel@);border-top-left-radius:16px;border-top-right-radius:16px;border:none;}")));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(4, 0, 4, 0);
    box->setSpacing(0);
    auto* back = new QToolButton;
    back->setIcon(QIcon(makeIcon(IconBack, tc(QColor(228, 228, 231)), 52)));
    back->setIconSize(QSize(24, 24));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(themed(QStringLiteral("QToolButton{background:transparent;border:none;}")));
    QObject::connect(back, &QToolButton::clicked, overlay, [slotsOf] { slotsOf->closeProtoSheet(); });
    addSheetHeader(box, back, 14);
    box->addWidget(sheetTitles());
    box->addSpacing(24);

    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wearFadeScrollBar(sheets.host(), area);
    area->setStyleSheet(themed(QStringLiteral(
        "QScrollArea{background:transparent;border:none;}QScrollArea>QWidget>QWidget{background:"
        "transparent;}")));
    auto* body = new QWidget;
    body->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 0, 12, 16);
    list->setSpacing(0);
    area->setWidget(body);
    box->addWidget(area, 1);
    for (const ProtoChoice& choice : choices) {
        addProtoOption(list, body, choice, [onPick, choice] {
            if (onPick) onPick(choice);
        });
    }
    list->addStretch();
    body->setFixedWidth(w - 8);

    card->action = nullptr;
    card->onDismiss = [slotsOf] { slotsOf->closeProtoSheet(); };
    sheets.protoCard = card;
    card->setGeometry(0, top, w, h - top);
    card->restY = top;
    card->maxY = h;
    followSheetTravel(dim, card);
    overlay->show();
    overlay->raise();
    auto* slide = new QPropertyAnimation(card, "pos", card);
    slide->setDuration(200);
    slide->setEasingCurve(QEasingCurve::OutQuad);
    slide->setStartValue(QPoint(0, h));
    slide->setEndValue(QPoint(0, top));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
