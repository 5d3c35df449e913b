#include "gui/connection/pages/server-drawer.h"

#include "gui/connection/pages/drawer-server-list.h"
#include "gui/profiles/server-list-model.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-button.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-grab.h"
#include "gui/widgets/paint-helpers.h"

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
    model = new ServerListModel(this);
    view = new DrawerServerList(model);
    view->onPick = [this](const QString& path) {
        if (onPick) onPick(path);
    };
    view->onGear = [this](const QString& path) {
        if (onGear) onGear(path);
    };
    listLayout->addWidget(view);
    // The list takes the room below the captions and scrolls inside it.
    column->addWidget(list, 1000);
    items = {protocolFrame, gap, serversCaption, gapBelow, list};
}

// Presses on the head's captions and labels reach the drawer (tap or drag);
// the controls keep theirs.
void ServerDrawer::passMouseThrough()
{
    for (QWidget* widget : findChildren<QWidget*>())
        if (!keepsMouse(widget, list) && !list->isAncestorOf(widget))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ServerDrawer::setServers(std::function<QList<DrawerServer>()> source)
{
    serverSource = std::move(source);
    serversWaiting = true;
    if (expanded) takeServers();
}

void ServerDrawer::takeServers() const
{
    if (!serversWaiting) return;
    serversWaiting = false;
    const QList<DrawerServer> servers = serverSource ? serverSource() : QList<DrawerServer>();
    QList<ServerListRow> entries;
    entries.reserve(servers.size());
    for (const DrawerServer& server : servers) {
        ServerListRow row;
        row.path = server.path;
        row.name = server.name;
        row.subtitle = server.address;
        row.isCurrent = server.current;
        entries << row;
    }
    model->setEntries(entries);
}

void ServerDrawer::setCurrentRowTexts(const QString& name, const QString& address)
{
    if (serversWaiting) return; // the source gives the new texts when read
    model->setTexts(currentRow(), name, address);
}

ServerListModel* ServerDrawer::rows() const
{
    takeServers();
    return model;
}

int ServerDrawer::currentRow() const
{
    const QList<ServerListRow>& entries = rows()->entries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).isCurrent) return i;
    return -1;
}

void ServerDrawer::setDrawerItemsVisible(bool visible)
{
    if (visible) takeServers();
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
    if (expand) takeServers();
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
