#include "gui/provisioning/pages/share-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/provisioning/pages/share-page-frame.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/segmented-control.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int kNameLength = 20;

QString transparent()
{
    return QStringLiteral("background:transparent;border:none;");
}

} // namespace

SharePage::SharePage(const ToolkitHost& toolkit, QWidget* parent) : QWidget(parent), host(toolkit)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    QWidget* header = buildHeader();
    box->addWidget(sharePageFrame(header, buildBody(), nullptr, QStringLiteral("orvoShareScroll"),
                                  QStringLiteral("orvoShareVp"), &area));
    setView(ConnectionView);
}

QWidget* SharePage::buildHeader()
{
    more = shareHeaderButton(IconMore);
    connect(more, &QToolButton::clicked, this, &SharePage::moreClicked);
    return sharePageHeader(nullptr, sharePageTitle(t("Share VPN Access", "Поделиться VPN")), more);
}

QWidget* SharePage::buildBody()
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(16, 6, 16, 6);
    box->setSpacing(0);
    box->addWidget(makeSegmented({t("Connection", "Соединение"), t("Users", "Пользователи")}, &connectionSeg,
                                 &usersSeg, [this](int index) { emit viewPicked(index); }));
    description = shareText(t("Share VPN access without the ability to manage the server",
                              "Поделиться доступом к VPN без возможности управления сервером"),
                            13, 500, "#A1A1AA");
    box->addSpacing(24);
    box->addWidget(description);
    box->addWidget(buildNameBlock());
    box->addSpacing(12);
    box->addWidget(
        makeDropdownRow(host, t("Server", "Сервер"), &serverLabel, [this] { emit serverRowClicked(); }));
    box->addSpacing(12);
    box->addWidget(makeDropdownRow(host, t("Protocol", "Протокол"), &protocolLabel,
                                   [this] { emit protocolRowClicked(); }));
    formatFrame = makeDropdownRow(host, t("Connection format", "Формат подключения"), &formatLabel,
                                  [this] { emit formatRowClicked(); });
    box->addSpacing(12);
    box->addWidget(formatFrame);
    box->addWidget(buildUsersHeader());
    box->addWidget(buildSearchRow());
    usersBox = new QWidget;
    users = new QVBoxLayout(usersBox);
    users->setContentsMargins(0, 0, 0, 0);
    users->setSpacing(0);
    box->addWidget(usersBox);
    box->addStretch(1);
    box->addWidget(buildActionBlock());
    return body;
}

QWidget* SharePage::buildNameBlock()
{
    nameBlock = new QWidget;
    auto* box = new QVBoxLayout(nameBlock);
    box->setContentsMargins(0, 12, 0, 0);
    box->setSpacing(4);
    QFrame* field = makeFieldRow(host, t("User name", "Имя пользователя"), &name, kNameLength);
    styleShareField(field);
    box->addWidget(field);
    name->setText(t("New client", "Новый клиент"));
    nameErrorLabel =
        shareText(t("The field can't be empty", "Поле не может быть пустым"), 13, 500, "#F87171");
    nameErrorLabel->hide();
    box->addWidget(nameErrorLabel);
    connect(name, &QLineEdit::textChanged, this,
            [this](const QString& text) { nameErrorLabel->setVisible(text.isEmpty()); });
    return nameBlock;
}

QWidget* SharePage::buildUsersHeader()
{
    usersTitle = new QWidget;
    auto* box = new QHBoxLayout(usersTitle);
    box->setContentsMargins(0, 12, 0, 0);
    QLabel* title = shareText(t("Users", "Пользователи"), 15, 600, "#E4E4E7");
    title->setWordWrap(false);
    box->addWidget(title, 1);
    search = shareHeaderButton(IconSearch);
    connect(search, &QToolButton::clicked, this, &SharePage::openSearch);
    box->addWidget(search);
    return usersTitle;
}

QFrame* SharePage::buildSearchRow()
{
    searchFrame = new QFrame;
    searchFrame->setObjectName(QStringLiteral("usersSearch"));
    searchFrame->setFixedHeight(44);
    searchFrame->setStyleSheet(themed(QStringLiteral(
        "QFrame#usersSearch{background-color:#1F1F23;border:1px solid #3F3F46;border-radius:12px;}"
        "QFrame#usersSearch[focused=\"true\"]{border:1px solid #E4E4E7;}")));
    auto* box = new QHBoxLayout(searchFrame);
    box->setContentsMargins(8, 0, 0, 0);
    box->setSpacing(0);
    searchField = new QLineEdit;
    searchField->setObjectName(QStringLiteral("usersSearchEdit"));
    searchField->setFrame(false);
    searchField->setFont(refFont(15, 600, 0));
    searchField->setPlaceholderText(t("Search", "Поиск"));
    searchField->setStyleSheet(
        themed(QStringLiteral("QLineEdit{background:transparent;border:none;color:#E4E4E7;}")));
    searchField->addAction(QIcon(makeIcon(IconSearch, tc(QColor(161, 161, 170)), 20)),
                           QLineEdit::LeadingPosition);
    box->addWidget(searchField, 1);
    searchClose = shareHeaderButton(IconClose);
    searchClose->setFixedSize(48, 44);
    box->addWidget(searchClose);
    if (host.window) searchField->installEventFilter(host.window);
    if (host.addFocusFrame) host.addFocusFrame(searchField, searchFrame);
    connect(searchField, &QLineEdit::textChanged, this, &SharePage::searchChanged);
    connect(searchField, &QLineEdit::returnPressed, this, [this] {
        if (searchField->text().isEmpty()) closeSearch();
    });
    connect(searchClose, &QToolButton::clicked, this, [this] {
        searchField->clear();
        closeSearch();
    });
    searchFrame->hide();
    return searchFrame;
}

QWidget* SharePage::buildActionBlock()
{
    action = new QWidget;
    auto* box = new QVBoxLayout(action);
    box->setContentsMargins(0, 16, 0, 0);
    box->setSpacing(0);
    share = shareActionButton(t("Share", "Поделиться"));
    connect(share, &QPushButton::clicked, this, &SharePage::onShareClicked);
    box->addWidget(share);
    box->addSpacing(8);
    status = shareText(QString(), 13, 500, "#A1A1AA");
    status->setAlignment(Qt::AlignCenter);
    status->hide();
    box->addWidget(status);
    return action;
}

void SharePage::onShareClicked()
{
    if (name->text().isEmpty()) {
        nameErrorLabel->show();
        return;
    }
    emit shareClicked();
}

void SharePage::setView(int view)
{
    shownView = view == UsersView ? UsersView : ConnectionView;
    const bool form = shownView == ConnectionView;
    styleSegment(connectionSeg, form);
    styleSegment(usersSeg, !form);
    description->setVisible(form);
    nameBlock->setVisible(form);
    formatFrame->setVisible(form);
    action->setVisible(form);
    // The search belongs to the users view: leaving it ends the search.
    if (form && !searchFrame->isHidden()) {
        searchFrame->hide();
        searchField->clear();
    }
    usersTitle->setVisible(!form && searchFrame->isHidden());
    usersBox->setVisible(!form);
}

void SharePage::setFormatRow(const QString& text, bool enabled)
{
    formatLabel->setText(text);
    formatFrame->setEnabled(enabled);
    // The caption and the value in the disabled colour while there is nothing to pick.
    for (QLabel* label : formatFrame->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            label->setStyleSheet(transparent());
            continue;
        }
        const bool value = label == formatLabel;
        const QString colour = !enabled ? QStringLiteral("@textDisabled@")
                               : value  ? QStringLiteral("#E4E4E7")
                                        : QStringLiteral("#A1A1AA");
        const QString size = value ? QString() : QStringLiteral("font-size:13px;font-weight:500;");
        label->setStyleSheet(themed(QStringLiteral("color:%1;%2").arg(colour, size) + transparent()));
    }
}

void SharePage::setUsers(const QStringList& names)
{
    for (int i = 0; i < users->count(); ++i) {
        QWidget* widget = users->itemAt(i)->widget();
        if (widget && host.detachFilter) host.detachFilter(widget);
    }
    clearLayout(users);
    const QString filter = searchField->text().trimmed();
    int shown = 0;
    for (const QString& client : names) {
        if (!filter.isEmpty() && !client.contains(filter, Qt::CaseInsensitive)) continue;
        users->addWidget(makeRow(
            host, QPixmap(), client, QString(), chevronSlot(), [this, client] { emit clientClicked(client); },
            tc(QColor(0xE4, 0xE4, 0xE7))));
        ++shown;
    }
    if (shown == 0) users->addWidget(emptyUsersLabel(filter));
    users->addStretch(1);
}

QWidget* SharePage::emptyUsersLabel(const QString& filter)
{
    const QString text = filter.isEmpty()
                             ? t("Nobody yet — a shared connection will appear here.",
                                 "Пока никого — созданное подключение появится здесь.")
                             : t("Nothing found for \"%1\"", "Ничего не найдено по запросу «%1»").arg(filter);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("usersEmpty"));
    label->setWordWrap(true);
    label->setContentsMargins(0, 12, 0, 0);
    label->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;font-size:14px;") + transparent()));
    return label;
}

void SharePage::openSearch()
{
    usersTitle->hide();
    searchFrame->show();
    searchField->setFocus();
    searchField->selectAll();
}

void SharePage::closeSearch()
{
    searchFrame->hide();
    usersTitle->setVisible(shownView == UsersView);
    emit searchChanged();
}

void SharePage::showStatus(const QString& text, bool error)
{
    status->setText(text);
    status->setStyleSheet(
        themed(QStringLiteral("color:%1;font-size:13px;").arg(QLatin1String(error ? "#F87171" : "#A1A1AA")) +
               transparent()));
    status->setVisible(!text.isEmpty());
}

void SharePage::setBusy(bool busy)
{
    action->setEnabled(!busy);
}
