#include "gui/connection/pages/server-drawer.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-button.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-grab.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/selection-glow.h"
#include "gui/widgets/server-row.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kClear = QStringLiteral("background:transparent;border:none;");

QString colourSheet(const char* colour)
{
    return themed(QStringLiteral("color:%1;").arg(QLatin1String(colour)) + kClear);
}

QLabel* captionLabel(const QString& text, const QFont& font, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text.toUpper(), parent);
    label->setFont(font);
    label->setStyleSheet(colourSheet("#A1A1AA"));
    return label;
}

QFrame* clearFrame(int height)
{
    auto* frame = new QFrame;
    frame->setFixedHeight(height);
    frame->setStyleSheet(kClear);
    return frame;
}

QLabel* iconLabel(int icon, const QColor& colour, int size, int box)
{
    auto* label = new QLabel;
    label->setFixedSize(box, box);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(makeIcon(icon, colour, size));
    label->setStyleSheet(QStringLiteral("background:transparent;"));
    return label;
}

// Widgets that keep their own presses: controls and whatever holds one.
bool keepsMouse(QWidget* widget, QWidget* list)
{
    if (widget == list || qobject_cast<ClickFrame*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
        qobject_cast<IconButton*>(widget))
        return true;
    return !widget->findChildren<ClickFrame*>().isEmpty() ||
           !widget->findChildren<QAbstractButton*>().isEmpty();
}

} // namespace

ServerDrawer::ServerDrawer(QWidget* parent) : DrawerFrame(parent)
{
    setObjectName(QStringLiteral("drawer"));
    setCursor(Qt::PointingHandCursor);
    largeRadius = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    buildHead(column);
    buildItems(column);
    column->addStretch(1);
    setServers({});
    setDrawerItemsVisible(false);
    onTap = [this] { animateDrawer(!expanded); };
    onDrag = [this](int height) { followDrag(height); };
    onRelease = [this](bool up) { animateDrawer(up); };
    watched = nameLabel;
    passMouseThrough();
}

void ServerDrawer::buildHead(QVBoxLayout* column)
{
    auto* grabRow = new QHBoxLayout;
    grabRow->setContentsMargins(0, 0, 0, 8);
    grabRow->addStretch();
    grabRow->addWidget(new LuxGrab);
    grabRow->addStretch();
    column->addLayout(grabRow);
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(16, 14, 16, 0);
    captionRow->addWidget(captionLabel(t("Server", "Сервер"), refFont(11, 600, 2.0)));
    column->addLayout(captionRow);
    column->addSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(16, 0, 16, 0);
    nameRow->setSpacing(10);
    nameLabel = new ElideLabel(QStringLiteral("ORVO"));
    nameLabel->setFont(refFont(22, 700, 0));
    nameLabel->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;")));
    nameLabel->setFixedHeight(30);
    nameRow->addWidget(nameLabel, 1);
    chevron = iconLabel(IconChevronDown, tc(QColor(228, 228, 231)), 20, 20);
    nameRow->addWidget(chevron);
    column->addLayout(nameRow);
    nameSpacer = new QSpacerItem(0, 6, QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addSpacerItem(nameSpacer);
    QFrame* subtitleFrame = clearFrame(40);
    auto* subtitleRow = new QHBoxLayout(subtitleFrame);
    subtitleRow->setContentsMargins(16, 0, 16, 0);
    subtitleRow->setSpacing(8);
    subtitleLabel = new QLabel(t("no active tunnel", "нет активного туннеля"));
    subtitleLabel->setFont(refFont(14, 500, -0.2));
    subtitleLabel->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;")));
    subtitleRow->addStretch();
    subtitleRow->addWidget(subtitleLabel);
    subtitleRow->addStretch();
    column->addWidget(subtitleFrame);
    column->addSpacing(32);
}

void ServerDrawer::buildItems(QVBoxLayout* column)
{
    protocolFrame = new ClickFrame;
    protocolFrame->setFixedSize(136, 48);
    protocolFrame->setCursor(Qt::PointingHandCursor);
    protocolFrame->setStyleSheet(themed(QStringLiteral(
        "ClickFrame{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
        "@accentDefault@);border:none;border-radius:16px;}ClickFrame:hover{background-color:@accentLight@;}"
        "ClickFrame:pressed{background-color:@accentDefault@;}")));
    auto* protocolRow = new QHBoxLayout(protocolFrame);
    protocolRow->setContentsMargins(12, 0, 12, 0);
    protocolRow->setSpacing(4);
    protocolLabel = new QLabel;
    protocolLabel->setFont(refFont(16, 600, -0.4));
    protocolLabel->setStyleSheet(QStringLiteral("color:#0A0A0B;background:transparent;"));
    protocolLabel->setAlignment(Qt::AlignVCenter);
    protocolRow->addStretch();
    protocolRow->addWidget(protocolLabel);
    protocolRow->addWidget(iconLabel(IconChevronDown, tc(QColor(10, 10, 11)), 22, 24));
    protocolRow->addStretch();
    protocolFrame->action = [this] {
        if (onProtocol) onProtocol();
    };
    column->addWidget(protocolFrame, 0, Qt::AlignHCenter);
    QFrame* gap = clearFrame(24);
    column->addWidget(gap);
    QFrame* serversCaption = clearFrame(24);
    auto* captionRow = new QHBoxLayout(serversCaption);
    captionRow->setContentsMargins(16, 0, 16, 0);
    QLabel* caption = captionLabel(t("Servers", "Серверы"), refFont(11, 500, 1.5));
    caption->setFixedHeight(24);
    captionRow->addWidget(caption);
    column->addWidget(serversCaption);
    QFrame* gapBelow = clearFrame(12);
    column->addWidget(gapBelow);
    list = new QWidget;
    list->setStyleSheet(kClear);
    listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(16, 0, 16, 0);
    listLayout->setSpacing(0);
    column->addWidget(list);
    items = {protocolFrame, gap, serversCaption, gapBelow, list};
}

// Presses on the head's captions and labels reach the drawer (tap or drag);
// the controls keep theirs.
void ServerDrawer::passMouseThrough()
{
    for (QWidget* widget : findChildren<QWidget*>())
        if (!keepsMouse(widget, list)) widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ServerDrawer::setServers(const QList<DrawerServer>& servers)
{
    while (QLayoutItem* item = listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    rowIcon = nullptr;
    rowName = nullptr;
    rowAddress = nullptr;
    for (const DrawerServer& server : servers)
        listLayout->addWidget(makeRow(server));
}

ServerRow* ServerDrawer::makeRow(const DrawerServer& server)
{
    auto* row = new ServerRow;
    row->setFixedHeight(72);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(kClear);
    row->setProperty("serverPath", server.path);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 0, 12, 0);
    line->setSpacing(12);
    auto* radio = new QLabel;
    radio->setFixedSize(24, 24);
    radio->setPixmap(radioIcon(server.current));
    radio->setStyleSheet(kClear);
    line->addWidget(radio, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 14, 0, 4);
    text->setSpacing(6);
    auto* name = new ElideLabel(server.name);
    name->setFont(refFont(15, 600, 0));
    name->setStyleSheet(colourSheet("#FAFAFA"));
    name->setFixedHeight(22);
    auto* address = new QLabel(server.address);
    address->setFont(refFont(13, 500, -0.2));
    address->setStyleSheet(colourSheet("#A1A1AA"));
    address->setFixedHeight(18);
    text->addWidget(name);
    text->addWidget(address);
    line->addLayout(text, 1);
    auto* gear = new IconButton(IconSettings, tc(QColor(228, 228, 231)));
    const QString path = server.path;
    gear->onClick = [this, path] {
        if (onGear) onGear(path);
    };
    gear->onHover = [row](bool entered) { row->setChildHovered(entered); };
    line->addWidget(gear, 0, Qt::AlignVCenter);
    row->action = [this, path] {
        if (onPick) onPick(path);
    };
    row->setAnchor(radio);
    row->setSelected(server.current);
    if (server.current) {
        glowSelected(radio, nullptr);
        rowIcon = radio;
        rowName = name;
        rowAddress = address;
    }
    return row;
}

QList<ServerRow*> ServerDrawer::rows() const
{
    QList<ServerRow*> out;
    for (int i = 0; i < listLayout->count(); ++i)
        if (auto* row = qobject_cast<ServerRow*>(listLayout->itemAt(i)->widget())) out << row;
    return out;
}

void ServerDrawer::setDrawerItemsVisible(bool visible)
{
    for (QWidget* item : std::as_const(items))
        item->setVisible(visible);
}

int ServerDrawer::openHeight(int parentHeight)
{
    return parentHeight + 21 - int(std::lround(parentHeight * 0.1));
}

int ServerDrawer::targetHeight() const
{
    return expanded && parentWidget() ? openHeight(parentWidget()->height()) : collapsedHeight;
}

void ServerDrawer::animateDrawer(bool expand)
{
    expanded = expand;
    setDrawerItemsVisible(expand);
    chevron->setVisible(!expand);
    nameSpacer->changeSize(0, expand ? 8 : 6, QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout()->invalidate();
    if (!parentWidget()) return;
    auto* animation = new QPropertyAnimation(this, "drawerHeight", this);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(height());
    animation->setEndValue(targetHeight());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!parentWidget()) return;
        const int v = value.toInt();
        const QWidget* page = parentWidget();
        setGeometry(0, page->height() - v, page->width(), v);
    });
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        layoutDrawer();
        if (onSettled) onSettled();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    raise();
}

void ServerDrawer::layoutDrawer()
{
    const QWidget* page = parentWidget();
    if (!page) return;
    const int h = targetHeight();
    setFixedHeight(h);
    setGeometry(0, page->height() - h, page->width(), h);
    raise();
}

void ServerDrawer::followDrag(int height)
{
    const QWidget* page = parentWidget();
    if (!page) return;
    const int g = std::max(collapsedHeight, std::min(page->height(), height));
    setGeometry(0, page->height() - g, page->width(), g);
    setFixedHeight(height);
}

void ServerDrawer::setServerName(const QString& text)
{
    nameLabel->setText(text);
}

void ServerDrawer::setSubtitle(const QString& text)
{
    subtitleLabel->setText(text);
}

void ServerDrawer::setProtocolLabel(const QString& text)
{
    protocolLabel->setText(text);
}
