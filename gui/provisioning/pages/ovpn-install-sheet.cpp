#include "gui/provisioning/pages/ovpn-install-sheet.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/provisioning/pages/sheet-parts.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/scroll-areas.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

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
    box->addWidget(sheetLabel(openVpn.title, 24, 500, 0.4, "#FAFAFA"));
    box->addWidget(sheetLabel(openVpn.description, 16, 400, 0, "#E4E4E7"));
    box->addStretch(1);
    return content;
}

} // namespace

void showOvpnInstallSheet(BottomSheets& sheets)
{
    QVBoxLayout* layout = openBackSheet(sheets, 8);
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
