/*
 * Shows the servers in one list view and reports which was clicked. Rows go into the model, a sort
 * proxy orders them for the view, and picked() maps a click back through the proxy, because
 * `actions` is keyed by the model's own rows. fitList() follows the proxy's row signals to swap
 * the list with the empty-list line and to keep the view as tall as its rows. makeServerBadge()
 * draws the badges that the row delegate caches.
 */
#include "gui/profiles/pages/servers-page.h"

#include "gui/profiles/pages/page-helpers.h"
#include "gui/profiles/pages/server-row-delegate.h"
#include "gui/profiles/server-list-model.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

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
    none = new QLabel(t("No servers yet. Import one on the «+» page.",
                        "Серверов нет. Импортируйте сервер на странице «+»."));
    none->setObjectName(QStringLiteral("muted"));
    none->setWordWrap(true);
    list->addWidget(none);
    rows_ = new ServerListModel(this);
    sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(rows_);
    sorted->setSortRole(ServerListModel::SortRole);
    sorted->setDynamicSortFilter(true);
    // A proxy keeps the model's order until sort() names a column. The default is ascending, so
    // the lowest sort key comes first.
    sorted->sort(0);
    view = new QListView;
    view->setObjectName(QStringLiteral("serverList"));
    view->setModel(sorted);
    // The view is also the delegate's parent, since setItemDelegate() takes no ownership.
    view->setItemDelegate(new ServerRowDelegate(view));
    // Holds because the delegate's size hint is the same for every row; the view can then skip
    // measuring each one.
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setCursor(Qt::PointingHandCursor);
    view->setStyleSheet(QStringLiteral("QListView{background:transparent;border:none;}"));
    view->viewport()->setAutoFillBackground(false);
    // The page scrolls, not the list: it is as tall as its rows.
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(view, &QListView::clicked, this, &ServersPage::picked);
    // The fitted height depends on the row count alone, so dataChanged is not connected: a new
    // latency in a row leaves the height as it is.
    connect(sorted, &QAbstractItemModel::modelReset, this, &ServersPage::fitList);
    connect(sorted, &QAbstractItemModel::layoutChanged, this, &ServersPage::fitList);
    connect(sorted, &QAbstractItemModel::rowsInserted, this, &ServersPage::fitList);
    connect(sorted, &QAbstractItemModel::rowsRemoved, this, &ServersPage::fitList);
    list->addWidget(view);
    bodyBox->addWidget(box);
    setRows({});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        buildSubPage(host, t("Servers", "Серверы"), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
}

void ServersPage::setRows(const QList<ServerListRow>& rows)
{
    // Old actions are keyed by row number and would otherwise run for whatever servers take those
    // rows in the new list.
    actions.clear();
    rows_->setEntries(rows);
}

void ServersPage::addServerRow(const QString& name, const QString& subtitle, bool isCurrent,
                               std::function<void()> onClick, int latency)
{
    ServerListRow row;
    row.name = name;
    row.subtitle = subtitle;
    row.isCurrent = isCurrent;
    row.latency = latency;
    // Must come before addEntry(): the count is then the index the new row will get. With 3 rows
    // present the action is stored under 3.
    if (onClick) actions.insert(rows_->rowCount(), std::move(onClick));
    rows_->addEntry(row);
}

void ServersPage::setLatencies(const QHash<QString, int>& latencies)
{
    rows_->setLatencies(latencies);
}

void ServersPage::setLatency(const QString& path, int latency)
{
    rows_->setLatency(path, latency);
}

void ServersPage::picked(const QModelIndex& index)
{
    // The clicked index counts rows as shown. The fastest server may be row 0 here and row 5 in
    // the model, and its action is stored under 5.
    const QModelIndex source = sorted->mapToSource(index);
    if (!source.isValid()) return;
    const auto action = actions.constFind(source.row());
    if (action != actions.constEnd()) {
        // A row with its own action runs that instead of emitting serverClicked.
        action.value()();
        return;
    }
    emit serverClicked(source.data(ServerListModel::PathRole).toString());
}

void ServersPage::fitList()
{
    const int count = sorted->rowCount();
    none->setVisible(count == 0);
    view->setVisible(count > 0);
    // Three rows give 3 * 64 = 192 pixels. This must agree with the delegate's size hint: with
    // both scroll bars off, a shorter view would cut off its last rows with no sign of them.
    view->setFixedHeight(count * ServerRowDelegate::kRowHeight);
}

QPixmap makeServerBadge(int icon, const QColor& colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so that the 1 pixel rim, centred on this outline, lies wholly inside
    // the pixmap; on an outline from 0 to 32 its outer half would be cut off.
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
    // (32 - 18) / 2 = 7 centres the icon in the badge.
    painter.drawPixmap(QRect(7, 7, 18, 18), makeIcon(icon, colour, 18));
    return pixmap;
}
