#include "gui/provisioning/pages/server-card-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-fade.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/scroll-areas.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

const QColor kRowTitle(228, 228, 231);
const QColor kDangerTitle(231, 92, 92);

QToolButton* headerButton(int icon, int iconSize)
{
    auto* button = new QToolButton;
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(makeIcon(icon, tc(kRowTitle), 52)));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;}"));
    return button;
}

// The 24 px download icon centred where the chevron of an installed row sits.
QLabel* downloadMark()
{
    auto* label = new QLabel;
    label->setFixedSize(48, 48);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(makeIcon(IconDownload, tc(kRowTitle), 24));
    label->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    return label;
}

// A row of a tab's list, whose content keeps no right padding: a trailing
// 48 px mark ends its icon 16 px inside the card, text keeps its old side.
QFrame* sideRow(QFrame* row)
{
    QLayout* box = row->layout();
    auto* line = qobject_cast<QHBoxLayout*>(box);
    const bool trailing = line && line->count() > 1 && line->itemAt(line->count() - 1)->widget();
    QMargins margins = box->contentsMargins();
    margins.setRight(trailing ? 4 : 24);
    box->setContentsMargins(margins);
    return row;
}

struct TextPair
{
    const char* english;
    const char* russian;
};

QString text(const TextPair& pair)
{
    return pair.english ? t(pair.english, pair.russian) : QString();
}

} // namespace

ServerCardPage::ServerCardPage(const ToolkitHost& toolkit, bool simpleMode, QWidget* parent)
    : QWidget(parent), host(toolkit), simple(simpleMode)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(buildHeader());
    box->addWidget(buildSubtitle());
    box->addWidget(buildTabStrip());
    cards = new QStackedWidget;
    for (QVBoxLayout*& list : lists)
        cards->addWidget(makeServerCardTab(&list));
    box->addWidget(cards, 1);
    cardFade = new PageFade(cards);
    cardFade->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardFade->setGeometry(cards->rect());
    cardFade->raise();
    cards->installEventFilter(this);
    setUnderlineTab(0);
}

bool ServerCardPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cards && event->type() == QEvent::Resize && cardFade) cardFade->setGeometry(cards->rect());
    return QWidget::eventFilter(watched, event);
}

QWidget* ServerCardPage::buildHeader()
{
    auto* header = new QWidget;
    auto* box = new QHBoxLayout(header);
    box->setContentsMargins(12, 10, 16, 10);
    QToolButton* back = headerButton(IconBack, 24);
    const auto goBack = host.goBack;
    connect(back, &QToolButton::clicked, this, [goBack] {
        if (goBack) goBack();
    });
    box->addWidget(back);
    title = new ElideLabel;
    title->setFont(refFont(24, 600, 0.2));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    box->addWidget(title, 1);
    rename = headerButton(IconEdit, 20);
    connect(rename, &QToolButton::clicked, this, &ServerCardPage::renameClicked);
    box->addWidget(rename);
    return header;
}

QWidget* ServerCardPage::buildSubtitle()
{
    auto* block = new QWidget;
    auto* box = new QVBoxLayout(block);
    box->setContentsMargins(20, 14, 20, 16);
    subtitle = new QLabel(QStringLiteral("—"));
    subtitle->setFont(refFont(14, 500, -0.2));
    subtitle->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    box->addWidget(subtitle);
    return block;
}

QWidget* ServerCardPage::buildTabStrip()
{
    strip = new QWidget;
    strip->setObjectName(QStringLiteral("srvTabsHost"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setFixedHeight(49);
    strip->setStyleSheet(QStringLiteral("QWidget#srvTabsHost{background:transparent;border:none;}"));
    auto* box = new QHBoxLayout(strip);
    box->setContentsMargins(16, 0, 16, 0);
    box->setSpacing(0);
    const TextPair names[3] = {
        {"Protocols", "Протоколы"}, {"Services", "Сервисы"}, {"Management", "Управление"}};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(text(names[i]));
        button->setFixedSize(kTabWidth, 49);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, i] { setUnderlineTab(i); });
        box->addWidget(button);
        tabs[size_t(i)] = button;
    }
    box->addStretch(1);
    bar = new QWidget(strip);
    bar->setStyleSheet(QStringLiteral("background-color:#FDBA74;border:none;"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setGeometry(16, 48, kTabWidth, 1);
    bar->raise();
    strip->setVisible(!simple);
    return strip;
}

QWidget* ServerCardPage::makeServerCardTab(QVBoxLayout** contentOut)
{
    const int number = tabCounter++;
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setObjectName(QStringLiteral("orvoSrvScroll%1").arg(number));
    area->setStyleSheet(transparentPageQss(area->objectName()));
    area->viewport()->setObjectName(QStringLiteral("orvoSrvVp%1").arg(number));
    area->viewport()->setStyleSheet(transparentPageQss(area->viewport()->objectName()));
    auto* page = new LuxBg;
    page->setAttribute(Qt::WA_OpaquePaintEvent);
    auto* pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(10, 10, 10, 10);
    pageBox->setSpacing(0);
    auto* card = new LuxSheet;
    auto* cardBox = new QVBoxLayout(card);
    cardBox->setContentsMargins(0, 0, 0, 0);
    cardBox->setSpacing(0);
    cardBox->addWidget(area, 1);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("orvoSrvBody%1").arg(number));
    content->setStyleSheet(transparentPageQss(content->objectName()));
    // No padding on the right and no scroll margin: each row keeps its own
    // (sideRow), so the trailing icons end on the axis of every page.
    content->setProperty(kPaddedContent, true);
    auto* contentBox = new QVBoxLayout(content);
    contentBox->setContentsMargins(16, 6, 0, 6);
    contentBox->setSpacing(8);
    area->setWidget(content);
    area->setMinimumSize(0, 0);
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    polishScrollArea(area);
    for (QWidget* widget : {static_cast<QWidget*>(card), static_cast<QWidget*>(page)}) {
        widget->setMinimumSize(0, 0);
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    }
    pageBox->addWidget(card, 1);
    *contentOut = contentBox;
    return page;
}

void ServerCardPage::setTitle(const QString& value)
{
    title->setText(value);
}

void ServerCardPage::clearList(QVBoxLayout* list)
{
    for (int i = 0; i < list->count(); ++i) {
        QWidget* widget = list->itemAt(i)->widget();
        if (widget && host.detachFilter) host.detachFilter(widget);
    }
    clearLayout(list);
}

void ServerCardPage::fill(const QList<ProtocolRow>& protocols)
{
    for (QVBoxLayout* list : lists)
        clearList(list);
    fillProtocols(protocols);
    fillServices();
    fillManagement();
    setUnderlineTab(0);
}

void ServerCardPage::fillProtocols(const QList<ProtocolRow>& protocols)
{
    QVBoxLayout* list = lists[0];
    for (const ProtocolRow& row : protocols) {
        QWidget* trailing = row.installed ? static_cast<QWidget*>(chevronSlot()) : downloadMark();
        const QString id = row.id;
        const bool installed = row.installed;
        list->addWidget(sideRow(clickRow(
            host, row.title, row.description, trailing,
            [this, id, installed] { emit protocolClicked(id, installed); }, tc(kRowTitle))));
    }
    if (simple)
        list->addWidget(sideRow(clickRow(
            host, t("Remove server from application", "Удалить сервер из приложения"), QString(), nullptr,
            [this] { emit managementClicked(RemoveServer); }, tc(kDangerTitle))));
    list->addStretch(1);
}

void ServerCardPage::fillServices()
{
    static const TextPair rows[7][2] = {
        {{"Website on the Tor network", "Веб-сайт в сети Tor"},
         {"Deploy a WordPress site inside the Tor network in two clicks.",
          "Разверните сайт на WordPress в сети Tor в два клика."}},
        {{"DNS server", "DNS-сервер"},
         {"Replace your current DNS server with your own. This raises your privacy level.",
          "Замените текущий DNS-сервер на свой собственный. Это повысит уровень вашей конфиденциальности."}},
        {{"SFTP file-sharing service", "SFTP-сервис для обмена файлами"},
         {"Create a file storage on the server for secure keeping and transfer of files.",
          "Создайте на сервере файловое хранилище для безопасного хранения и передачи файлов."}},
        {{"SOCKS5 proxy server", "Прокси-сервер SOCKS5"}, {nullptr, nullptr}},
        {{"MTProxy (Telegram)", "MTProxy (Telegram)"},
         {"Telegram MTProto proxy server", "Telegram MTProto прокси сервер"}},
        {{"Telem (Telegram)", "Telem (Telegram)"},
         {"Telegram MTProto proxy (Telem, Rust)", "Telegram MTProto прокси (Telem, Rust)"}},
        {{"TProxy (Telegram WEB)", "TProxy (Telegram WEB)"},
         {"Telegram WEB proxy (tproxy-server)", "Telegram WEB прокси (tproxy-server)"}},
    };
    QVBoxLayout* list = lists[1];
    for (const auto& row : rows)
        list->addWidget(sideRow(clickRow(
            host, text(row[0]), text(row[1]), downloadMark(), [this] { emit serviceClicked(); },
            tc(kRowTitle))));
    list->addStretch(1);
}

void ServerCardPage::fillManagement()
{
    struct Row
    {
        TextPair title;
        TextPair subtitle;
        bool danger;
        ManagementAction action;
    };
    static const Row rows[5] = {
        {{"Check the server for previously installed ORVO services",
          "Проверить сервер на наличие ранее установленных сервисов ORVO"},
         {"Add them to the application if they were not displayed",
          "Добавить их в приложение, если они не отображаются"},
         false,
         ScanServer},
        {{"Update server packages", "Обновить пакеты на сервере"},
         {"Install system updates with the distribution's package manager",
          "Установить системные обновления через пакетный менеджер дистрибутива"},
         true,
         UpdatePackages},
        {{"Reboot server", "Перезагрузить сервер"}, {nullptr, nullptr}, true, RebootServer},
        {{"Remove server from application", "Удалить сервер из приложения"},
         {nullptr, nullptr},
         true,
         RemoveServer},
        {{"Clear server from ORVO software", "Очистить сервер от протоколов и сервисов ORVO"},
         {nullptr, nullptr},
         true,
         ClearServer},
    };
    QVBoxLayout* list = lists[2];
    for (const Row& row : rows) {
        const int action = row.action;
        list->addWidget(sideRow(clickRow(
            host, text(row.title), text(row.subtitle), nullptr,
            [this, action] { emit managementClicked(action); }, tc(row.danger ? kDangerTitle : kRowTitle))));
    }
    list->addStretch(1);
}

void ServerCardPage::setUnderlineTab(int index)
{
    if (!cards || index < 0 || index > 2) return;
    for (int i = 0; i < 3; ++i)
        tabs[size_t(i)]->setStyleSheet(themed(
            QStringLiteral(
                "QPushButton{background:transparent;border-left:none;border-right:none;border-top:none;"
                "border-bottom:1px solid #3F3F46;border-radius:0;color:%1;font-size:14px;"
                "font-weight:600;padding:0;outline:none;}")
                .arg(QLatin1String(i == index ? "#FAFAFA" : "#B4B4B6"))));
    glideUnderline(index);
    if (index == cards->currentIndex()) return;
    crossFade(index);
}

void ServerCardPage::glideUnderline(int index)
{
    if (!cardUnderlineAnimation) {
        cardUnderlineAnimation = new QPropertyAnimation(bar, "geometry", this);
        cardUnderlineAnimation->setDuration(180);
        cardUnderlineAnimation->setEasingCurve(QEasingCurve::OutCubic);
    }
    cardUnderlineAnimation->stop();
    cardUnderlineAnimation->setStartValue(bar->geometry());
    cardUnderlineAnimation->setEndValue(QRect(16 + kTabWidth * index, 48, kTabWidth, 1));
    cardUnderlineAnimation->start();
}

void ServerCardPage::crossFade(int index)
{
    if (!cardFade) {
        cards->setCurrentIndex(index);
        return;
    }
    QWidget* shown = cards->currentWidget();
    cardFade->snapshot = shown && shown->isVisible() ? shown->grab() : QPixmap();
    cards->setCurrentIndex(index);
    cardFade->setGeometry(cards->rect());
    cardFade->raise();
    if (!cardFadeAnimation) {
        cardFadeAnimation = new QPropertyAnimation(cardFade, "alpha", this);
        cardFadeAnimation->setDuration(200);
    }
    cardFadeAnimation->stop();
    cardFadeAnimation->setStartValue(1.0);
    cardFadeAnimation->setEndValue(0.0);
    cardFadeAnimation->start();
}
