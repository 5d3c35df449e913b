#include "gui/provisioning/pages/ovpn-install-sheet.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/scroll-areas.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

QLabel* sheetText(const QString& value, int px, int weight, double spacing, const char* colour)
{
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    label->setFont(refFont(px, weight, spacing));
    label->setStyleSheet(
        themed(QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour))));
    return label;
}

QWidget* sheetContent(int width)
{
    ProtocolInfo openVpn;
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (info.id == QLatin1String("openvpn")) openVpn = info;
    }
    auto* content = new QWidget;
    content->setFixedWidth(width);
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(16, 0, 16, 16);
    box->setSpacing(8);
    box->addWidget(sheetText(openVpn.title, 24, 500, 0.4, "#FAFAFA"));
    box->addWidget(sheetText(openVpn.description, 16, 400, 0, "#E4E4E7"));
    box->addStretch(1);
    return content;
}

} // namespace

void showOvpnInstallSheet(BottomSheets& sheets)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    emptyLayout(layout);
    layout->setContentsMargins(4, 0, 4, 8);
    auto* back = new QToolButton;
    back->setIcon(QIcon(makeIcon(IconBack, tc(QColor(0xE4, 0xE4, 0xE7)), 52)));
    back->setIconSize(QSize(24, 24));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;}"));
    QObject::connect(back, &QToolButton::clicked, back, sheets.closeThen(nullptr));
    addSheetHeader(layout, back, 14);
    QWidget* window = sheets.host().window;
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setObjectName(QStringLiteral("ovpnSheetScroll"));
    area->setStyleSheet(transparentPageQss(area->objectName()));
    area->viewport()->setObjectName(QStringLiteral("ovpnSheetVp"));
    area->viewport()->setStyleSheet(transparentPageQss(QStringLiteral("ovpnSheetVp")));
    wearFadeScrollBar(sheets.host(), area);
    area->setWidget(sheetContent(window->width() - 8));
    layout->addWidget(area, 1);
    auto* row = new QWidget;
    auto* rowBox = new QHBoxLayout(row);
    rowBox->setContentsMargins(16, 8, 16, 0);
    auto* close = new QPushButton(t("Close", "Закрыть"));
    close->setObjectName(QStringLiteral("primaryPill"));
    close->setFixedHeight(48);
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QPushButton::clicked, close, sheets.closeThen(nullptr));
    rowBox->addWidget(close);
    layout->addWidget(row);
    sheets.fitAndShowSheet(int(window->height() * 0.9), true);
}
