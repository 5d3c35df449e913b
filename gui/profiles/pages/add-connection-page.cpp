/*
 * Builds the page once, top to bottom, and then keeps the key field in step with its text.
 * Whatever changes the text (typing, Paste, the clear button, a click into the empty field) ends
 * in the field's textChanged signal, whose handler swaps Paste for the clear button and shows or
 * hides Continue. An event filter on the field repeats the button placement on resize. Requests
 * leave as signals: Continue and Return share one, and the option rows send their index. In simple
 * mode the option rows sit folded behind a clickable header and are made late.
 */
#include "gui/profiles/pages/add-connection-page.h"

#include "gui/profiles/pages/fetch-progress-strip.h"
#include "gui/profiles/pages/page-helpers.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/scroll-edge-cue.h"
#include "gui/widgets/wrap-label.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kIconColour(228, 228, 231);

const char kPasteStyle[] =
    "QPushButton{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
    "@accentDefault@);border:none;border-top-left-radius:0;border-bottom-left-radius:0;border-top-right-"
    "radius:16px;border-bottom-right-radius:16px;color:#0A0A0B;font-size:16px;font-weight:600;}QPushButton:"
    "hover{background-color:@accentLight@;}QPushButton:pressed{background-color:@accentDefault@;}";
const char kClearStyle[] =
    "QPushButton{background:transparent;border:none;color:#9A9AA3;font-size:17px;padding:0;}"
    "QPushButton:hover{color:#F2F2F5;}";
const char kContinueStyle[] =
    "QPushButton{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
    "@accentDefault@);color:#0A0A0B;border:none;border-radius:8px;padding:12px 16px;font-size:16px;font-"
    "weight:600;}QPushButton:hover{background-color:@accentLight@;}QPushButton:pressed{background-color:"
    "@accentDefault@;}";
// %1 is the right padding that styleKeyField fills in, so the sheet must keep exactly this one
// placeholder and go through arg() before use.
const char kFieldStyle[] =
    "QLineEdit{background-color:@bgBase@;border:1px solid @borderMedium@;border-top-left-radius:16px;border-"
    "bottom-left-radius:16px;border-top-right-radius:16px;border-bottom-right-radius:16px;padding-left:16px;"
    "padding-right:%1px;color:@textPrimary@;font-size:16px;}QLineEdit:focus{border:2px solid @borderFocus@;}";
const char kWebsiteStyle[] =
    "QToolButton{background:transparent;border:none;color:@accentLight@;font-size:15px;font-weight:600;"
    "padding:8px 16px;border-radius:8px;}QToolButton:hover{background-color:rgba(250,250,250,20);}"
    "QToolButton:pressed{background-color:rgba(250,250,250,26);}";

QLabel* optionsCaption(QWidget* parent)
{
    auto* caption = new QLabel(t("Other connection options", "Другие варианты подключения"), parent);
    caption->setObjectName(QStringLiteral("muted"));
    caption->setStyleSheet(themed(
        QStringLiteral("font-size:13px;font-weight:500;color:#A1A1AA;background:transparent;border:none;")));
    return caption;
}

QLabel* hintLabel(bool simpleMode, QWidget* parent)
{
    auto* label =
        new WrapLabel(simpleMode ? t("Paste the subscription link you received from your VPN provider",
                                     "Вставьте ссылку подписки, которую вы получили от своего VPN-провайдера")
                                 : t("Insert the key, add a configuration file or scan the QR-code",
                                     "Вставьте ключ, добавьте файл конфигурации или отсканируйте QR-код"),
                      parent);
    label->setStyleSheet(themed(QStringLiteral("font-size:13px;font-weight:500;color:#A1A1AA;")));
    return label;
}

// The texts are plain literals in both languages, because the table is set up before a language
// can be chosen; t() picks one when the rows are made.
struct OptionCard
{
    int icon;
    const char* title;
    const char* titleRu;
    const char* subtitle; // null: none
    const char* subtitleRu;
    bool recommended;
};

// The order has to match AddConnectionPage::Option: a row reports its index here as the picked
// option, so the card at index 3 arrives as QrImage. Add or move a card in both places together.
const OptionCard kOptionCards[] = {
    {IconShield, "VPN ORVO", "VPN ORVO", "The easiest way to connect to VPN",
     "Самый простой способ подключиться к VPN", true},
    {IconServer, "VPN on your own server", "VPN на своём сервере", "Set up VPN on your own server",
     "Настроить VPN на собственном сервере", false},
    {IconDocument, "Connection settings file", "Файл с настройками подключения", nullptr, nullptr, false},
    {IconQrCode, "QR code image", "Изображение QR-кода", "Import a server from a share-link QR picture",
     "Импорт сервера из картинки QR-кода со ссылкой", false},
    {IconFeed, "Subscription", "Подписка", "Import servers from a subscription URL",
     "Импорт серверов по URL подписки", false},
    {IconShield, "Hysteria2 server", "Сервер Hysteria2", "Add a Hysteria2 (UDP) server manually",
     "Добавить сервер Hysteria2 (UDP) вручную", false},
};

} // namespace

// Every widget is made inside its parent, before its style sheet is set:
// one with a sheet that joins a parent later is polished again, with all
// below it, at every step up.
AddConnectionPage::AddConnectionPage(const ToolkitHost& host, bool simpleMode, QWidget* parent)
    : QWidget(parent), host(host)
{
    // The order of the calls matters: buildBody makes the scroll area that buildContent fills, and
    // layoutKeyField needs the field and both of its buttons to exist.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader(host));
    layout->addWidget(buildBody(), 1);
    buildContent(simpleMode);
    layoutKeyField();
}

QWidget* AddConnectionPage::buildHeader(const ToolkitHost& host)
{
    auto* header = new QWidget(this);
    header->setFixedHeight(56);
    auto* box = new QHBoxLayout(header);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(backArrowButton(host));
    // One stretch on each side of the title shares the spare width evenly and keeps the title
    // between the two buttons.
    box->addStretch();
    auto* title = new QLabel(t("Connection", "Соединение"), header);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    box->addWidget(title);
    box->addStretch();
    QToolButton* info = headerIconButton(
        IconMore, QStringLiteral("QToolButton{background:transparent;border:none;padding:2px;}"));
    connect(info, &QToolButton::clicked, this, &AddConnectionPage::infoRequested);
    box->addWidget(info);
    return header;
}

QWidget* AddConnectionPage::buildBody()
{
    // Nested from outside in: background, sheet, scroll area. The area is kept in bodyArea so that
    // buildContent can put the content into it afterwards.
    auto* background = new LuxBg(this);
    background->panelTop = 6;
    auto* backgroundBox = new QVBoxLayout(background);
    backgroundBox->setContentsMargins(10, 10, 10, 10);
    backgroundBox->setSpacing(0);
    auto* sheet = new LuxSheet(background);
    QScrollArea* area = bodyArea = new QScrollArea(sheet);
    auto* sheetBox = new QVBoxLayout(sheet);
    sheetBox->setContentsMargins(0, 6, 0, 6);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The name has to be set before the next line, which reads it back to build the style sheet.
    // The viewport is a widget of its own and needs its own name and sheet.
    area->setObjectName(QStringLiteral("orvoConfigScroll"));
    area->setStyleSheet(transparentPageQss(area->objectName()));
    area->viewport()->setObjectName(QStringLiteral("orvoConfigVp"));
    area->viewport()->setStyleSheet(transparentPageQss(QStringLiteral("orvoConfigVp")));
    polishScrollArea(area);
    wearScrollEdgeCues(area);
    for (QWidget* w :
         {static_cast<QWidget*>(area), static_cast<QWidget*>(sheet), static_cast<QWidget*>(background)})
        w->setMinimumSize(0, 0);
    // Ignored makes the layouts disregard the size hints, so long content scrolls inside the area
    // instead of pushing the window taller. The zero minimum sizes above serve the same end and
    // let the page shrink freely.
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    background->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    sheetBox->addWidget(area, 1);
    backgroundBox->addWidget(sheet, 1);
    return background;
}

void AddConnectionPage::buildContent(bool simpleMode)
{
    // It joins its scroll area while still empty, so what it holds is made
    // inside its final parents.
    auto* content = new QWidget;
    // The scroll area takes ownership of the content here.
    bodyArea->setWidget(content);
    // Its own 16 px sides: unfolding the options keeps the content's width.
    content->setProperty(kPaddedContent, true);
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(16, 6, 16, 6);
    box->setSpacing(12);
    box->addWidget(hintLabel(simpleMode, content));
    box->addWidget(buildKeyRow(simpleMode, content));
    proceed = new QPushButton(t("Continue", "Продолжить"), content);
    proceed->setObjectName(QStringLiteral("primaryPill"));
    proceed->setFixedHeight(48);
    proceed->setCursor(Qt::PointingHandCursor);
    proceed->setStyleSheet(themed(QString::fromLatin1(kContinueStyle)));
    // Hidden because the field starts empty; onKeyTextChanged shows it once there is text other
    // than blanks.
    proceed->hide();
    connect(proceed, &QPushButton::clicked, this, &AddConnectionPage::continueRequested);
    box->addWidget(proceed);
    fetchStrip = new FetchProgressStrip(content);
    box->addWidget(fetchStrip);
    box->addSpacing(6);
    // Simple mode gets a header that folds the list on a click, the full mode the bare caption. So
    // optionsHeader and optionsChevron stay null in full mode, and their users have to check for
    // that.
    box->addWidget(simpleMode ? buildOptionsHeader(content) : optionsCaption(content));
    box->addWidget(buildOptions(content));
    // buildOptions made only an empty container. Simple mode hides it and leaves the rows to a
    // later fillOptions, while the full mode fills it at once, as nothing there would unfold it.
    if (simpleMode)
        options->hide();
    else
        fillOptions();
    box->addLayout(buildWebsiteRow(content));
    box->addStretch();
}

// Paste and clear are children of the line edit and sit in no layout, so they float over its right
// end. Their sizes here are only starting values: layoutKeyField resizes and moves them by hand
// whenever the field's text or size changes.
QWidget* AddConnectionPage::buildKeyRow(bool simpleMode, QWidget* parent)
{
    auto* row = new QFrame(parent);
    row->setStyleSheet(QStringLiteral("QFrame{background:transparent;border:none;}"));
    row->setFixedHeight(56);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    key = new QLineEdit(row);
    // Resizes and clicks of the field reach the page through this filter; without it the buttons
    // would stay put when the field changes its width.
    key->installEventFilter(this);
    key->setPlaceholderText(simpleMode ? t("Link", "Ссылка") : t("Paste the key", "Вставьте ключ"));
    styleKeyField(false);
    box->addWidget(key, 1);
    paste = new QPushButton(t("Paste", "Вставить"), key);
    paste->setFixedSize(130, 56);
    paste->setCursor(Qt::PointingHandCursor);
    paste->setStyleSheet(themed(QString::fromLatin1(kPasteStyle)));
    clear = new QPushButton(QStringLiteral("\u2715"), key);
    clear->setFixedSize(44, 56);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(themed(QString::fromLatin1(kClearStyle)));
    clear->hide();
    connect(paste, &QPushButton::clicked, this, &AddConnectionPage::onPasteKeyClicked);
    connect(clear, &QPushButton::clicked, this, &AddConnectionPage::onClearKeyClicked);
    // textChanged, unlike textEdited, also fires for setText() and clear(), so pasted and cleared
    // text takes the same path as typed text.
    connect(key, &QLineEdit::textChanged, this, &AddConnectionPage::onKeyTextChanged);
    // Return sends the request even from an empty field, when Continue is hidden, so a receiver
    // cannot take it as proof that there is text.
    connect(key, &QLineEdit::returnPressed, this, &AddConnectionPage::continueRequested);
    return row;
}

QWidget* AddConnectionPage::buildOptions(QWidget* parent)
{
    options = new QWidget(parent);
    auto* box = new QVBoxLayout(options);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    return options;
}

void AddConnectionPage::fillOptions()
{
    // The cast relies on buildOptions having given the container a QVBoxLayout; change the two
    // together.
    auto* box = static_cast<QVBoxLayout*>(options->layout());
    // Rows already there mean an earlier call has filled the list. Repeated calls therefore do
    // nothing, and every unfolding may call this without making duplicates.
    if (box->count() > 0) return;
    for (int i = 0; i < int(std::size(kOptionCards)); ++i) {
        const OptionCard& card = kOptionCards[i];
        const QString subtitle = card.subtitle ? t(card.subtitle, card.subtitleRu) : QString();
        // The lambda takes i by value, so each row keeps its own index after the loop has ended:
        // the Subscription card, at index 4, emits optionPicked(4).
        QFrame* row = makeRow(
            host, makeIcon(card.icon, tc(kIconColour), 24), t(card.title, card.titleRu), subtitle,
            chevronSlot(), [this, i] { emit optionPicked(i); }, tc(kIconColour));
        // Only the card marked as recommended passes a badge text; the others pass an empty one.
        box->addWidget(
            wrapBadgeCard(row, card.recommended ? t("Recommended", "Рекомендуется") : QString(), 124));
    }
}

QWidget* AddConnectionPage::buildOptionsHeader(QWidget* parent)
{
    optionsHeader = new ClickFrame(parent);
    optionsHeader->setFixedHeight(32);
    optionsHeader->setCursor(Qt::PointingHandCursor);
    optionsHeader->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    auto* box = new QHBoxLayout(optionsHeader);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(optionsCaption(optionsHeader), 1);
    optionsChevron = new QLabel(optionsHeader);
    optionsChevron->setFixedSize(16, 16);
    optionsChevron->setScaledContents(true);
    // Lets a click on the chevron fall through to the header beneath it, so the whole strip folds
    // and unfolds the list.
    optionsChevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    optionsChevron->setPixmap(makeIcon(IconChevronRight, tc(QColor(161, 161, 170)), 16));
    box->addWidget(optionsChevron);
    optionsHeader->action = [this] { toggleOptions(); };
    return optionsHeader;
}

// The row layout is made without a parent and gets one when buildContent adds it to the content's
// box. The button already has its final parent, so it is not moved again.
QLayout* AddConnectionPage::buildWebsiteRow(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    auto* website = new QToolButton(parent);
    website->setText(t("ORVO website \u2197", "Сайт ORVO \u2197"));
    website->setCursor(Qt::PointingHandCursor);
    website->setStyleSheet(themed(QString::fromLatin1(kWebsiteStyle)));
    connect(website, &QToolButton::clicked, this, &AddConnectionPage::websiteRequested);
    row->addStretch();
    row->addWidget(website);
    row->addStretch();
    return row;
}

void AddConnectionPage::toggleOptions()
{
    if (!options) return;
    // isHidden() tells whether the list itself was hidden. isVisible() would also be false while
    // the page as a whole is off screen, and a folded and an unfolded list would then look alike.
    const bool open = options->isHidden();
    // The rows are made before the list is shown, so its first unfolding appears complete.
    if (open) fillOptions();
    options->setVisible(open);
    // Null when the page was built in full mode, where no header exists.
    if (optionsChevron)
        optionsChevron->setPixmap(
            makeIcon(open ? IconChevronDown : IconChevronRight, tc(QColor(161, 161, 170)), 16));
}

// Every resize lays the field out again: an unchanged sheet is not set again,
// which would polish the field anew.
void AddConnectionPage::styleKeyField(bool hasText)
{
    // With text, 56 px keep it clear of the 44 px clear button with 12 px to spare. Without text,
    // 180 px hold the placeholder back from the wider Paste button.
    const QString sheet = themed(QString::fromLatin1(kFieldStyle).arg(hasText ? 56 : 180));
    if (key->styleSheet() != sheet) key->setStyleSheet(sheet);
}

void AddConnectionPage::layoutKeyField()
{
    if (!key) return;
    const int w = key->width();
    // Blanks count as no text, here as in the event filter and in onKeyTextChanged; the three
    // tests have to agree, or Paste and Continue could show together.
    const bool hasText = !key->text().trimmed().isEmpty();
    // Has to come before the buttons are hidden: Qt moves the focus on to another widget when the
    // focused one is hidden, and the user would lose the field right after pasting or clearing.
    if ((paste && paste->hasFocus()) || (clear && clear->hasFocus())) key->setFocus(Qt::OtherFocusReason);
    paste->setVisible(!hasText);
    if (!hasText) {
        // Paste takes 40% of the field but at least 83 px. A 400 px field gives 160 px, placed at
        // x = 240; a 200 px field would give 80, so it gets 83 at x = 117.
        const int width = std::max(83, static_cast<int>(0.4 * w));
        paste->setFixedSize(width, key->height());
        paste->move(w - width, 0);
    }
    clear->setVisible(hasText);
    clear->setFixedSize(44, key->height());
    // Placed even while hidden, so the button is already in position when text makes it appear.
    clear->move(w - 44, 0);
    styleKeyField(hasText);
}

// The field lays out its buttons on every resize, and a click into the empty
// field takes what the clipboard holds.
bool AddConnectionPage::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the resize event after the new geometry is set, so key->width() in layoutKeyField
    // is already the new width, although the field has not handled the event yet.
    if (watched == key && event->type() == QEvent::Resize) layoutKeyField();
    // Acts only while the field is blank, so a click to place the cursor in existing text does not
    // overwrite it.
    if (watched == key && event->type() == QEvent::MouseButtonRelease && key->text().trimmed().isEmpty()) {
        const QString clip = QApplication::clipboard()->text().trimmed();
        if (!clip.isEmpty()) key->setText(clip);
    }
    // The base class returns false, so the field still handles the event itself: the click sets
    // the cursor and the resize takes effect.
    return QWidget::eventFilter(watched, event);
}

void AddConnectionPage::onPasteKeyClicked()
{
    const QString text = QApplication::clipboard()->text().trimmed();
    // setText replaces the whole content instead of inserting at the cursor. A clipboard without
    // text, or with blanks only, leaves the field as it is.
    if (!text.isEmpty()) key->setText(text);
}

void AddConnectionPage::onClearKeyClicked()
{
    // Fires textChanged at once, so Paste is back and Continue is gone before the next line runs.
    key->clear();
    // Still needed after layoutKeyField, which moves the focus only if one of the two buttons held
    // it.
    key->setFocus(Qt::OtherFocusReason);
}

void AddConnectionPage::onKeyTextChanged(const QString& text)
{
    layoutKeyField();
    // The strip and the options below move up or down as Continue comes and goes, since a hidden
    // widget takes no room in the layout.
    proceed->setVisible(!text.trimmed().isEmpty());
}
