#include "gui/provisioning/pages/share-page-frame.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/scroll-areas.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

QWidget* side(QWidget* widget)
{
    if (!widget) {
        widget = new QWidget;
        widget->setStyleSheet(QStringLiteral("background:transparent;"));
    }
    widget->setFixedSize(48, 48);
    return widget;
}

QScrollArea* bodyArea(const QString& scrollName, const QString& viewportName)
{
    auto* area = new QScrollArea;
    area->setObjectName(scrollName);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(transparentPageQss(scrollName));
    area->viewport()->setObjectName(viewportName);
    area->viewport()->setStyleSheet(transparentPageQss(viewportName));
    area->setMinimumSize(0, 0);
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return area;
}

void shrinkable(QWidget* widget)
{
    widget->setMinimumSize(0, 0);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

} // namespace

QWidget* sharePageHeader(QWidget* left, QLabel* title, QWidget* right)
{
    auto* header = new QWidget;
    header->setFixedHeight(56);
    auto* box = new QHBoxLayout(header);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(0);
    box->addWidget(side(left));
    box->addWidget(title, 1);
    box->addWidget(side(right));
    return header;
}

QWidget* sharePageFrame(QWidget* header, QWidget* body, QWidget* footer, const QString& scrollName,
                        const QString& viewportName, QScrollArea** areaOut)
{
    auto* page = new QWidget;
    auto* pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(0, 0, 0, 0);
    pageBox->setSpacing(0);
    pageBox->addWidget(header);
    auto* background = new LuxBg;
    background->panelTop = 6;
    auto* backgroundBox = new QVBoxLayout(background);
    backgroundBox->setContentsMargins(10, 10, 10, 10);
    auto* card = new LuxSheet;
    auto* cardBox = new QVBoxLayout(card);
    cardBox->setContentsMargins(0, 6, 0, 6);
    cardBox->setSpacing(0);
    QScrollArea* area = bodyArea(scrollName, viewportName);
    body->setObjectName(scrollName + QStringLiteral("Body"));
    body->setStyleSheet(transparentPageQss(body->objectName()));
    area->setWidget(body);
    polishScrollArea(area);
    cardBox->addWidget(area, 1);
    if (footer) cardBox->addWidget(footer);
    shrinkable(card);
    shrinkable(background);
    backgroundBox->addWidget(card, 1);
    pageBox->addWidget(background, 1);
    if (areaOut) *areaOut = area;
    return page;
}

QLabel* sharePageTitle(const QString& text, bool elide)
{
    QLabel* label = elide ? new ElideLabel(text) : new QLabel(text);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setFont(refFont(18, 600, 0));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(!elide);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QToolButton* shareHeaderButton(int icon)
{
    auto* button = new QToolButton;
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(makeIcon(icon, tc(QColor(228, 228, 231)), 52)));
    button->setIconSize(QSize(24, 24));
    button->setStyleSheet(
        themed(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:16px;}"
                              "QToolButton:hover{background-color:rgba(250,250,250,20);}")));
    return button;
}

QLabel* shareText(const QString& text, int px, int weight, const char* colour)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(refFont(px, weight, 0));
    label->setStyleSheet(
        themed(QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour))));
    return label;
}

QPushButton* shareActionButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("primaryPill"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(themed(QStringLiteral(
        "QPushButton{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
        "@accentDefault@);color:#0A0A0B;border:none;border-radius:8px;padding:12px 16px;font-size:16px;"
        "font-weight:600;}QPushButton:hover{background-color:@accentLight@;}QPushButton:pressed{"
        "background-color:@accentDefault@;}QPushButton:disabled{background-color:@bgPanelAlt@;"
        "color:@textDisabled@;}")));
    setTintedIcon(button, IconShare, tc(QColor(0x09, 0x09, 0x0B)));
    return button;
}

void styleShareField(QFrame* field)
{
    field->setStyleSheet(themed(QStringLiteral(
        "QFrame#portField{background-color:#1F1F23;border:1px solid #A1A1AA;border-radius:16px;}"
        "QFrame#portField[focused=\"true\"]{border:2px solid #E4E4E7;}")));
}
