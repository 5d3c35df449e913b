#include "gui/provisioning/pages/share-conn-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/provisioning/pages/share-page-frame.h"
#include "gui/provisioning/qr-code.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

QString paletteHex(const char* token)
{
    return resolveTokens(QStringLiteral("@%1@").arg(QLatin1String(token)), *activePalette);
}

} // namespace

QPushButton* makeSharePill(const QString& text, int icon)
{
    auto* pill = new QPushButton(text);
    pill->setObjectName(QStringLiteral("shareNeutralPill"));
    pill->setCursor(Qt::PointingHandCursor);
    pill->setFixedHeight(48);
    if (icon >= 0) setTintedIcon(pill, icon, tc(QColor(0xE4, 0xE4, 0xE7)));
    const QColor hover = QColor(paletteHex("bgPanelAlt")).lighter(112);
    pill->setStyleSheet(
        QStringLiteral("QPushButton{background-color:%1;color:%2;border:1px solid %3;border-radius:8px;"
                       "font-size:16px;font-weight:600;min-height:24px;padding:11px 16px;outline:none;}"
                       "QPushButton:hover{background-color:%4;}QPushButton:pressed{background-color:%5;}")
            .arg(paletteHex("bgPanelAlt"), paletteHex("textPrimary"), paletteHex("borderBold"), hover.name(),
                 paletteHex("bgPanel")));
    return pill;
}

ShareConnPage::ShareConnPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    QToolButton* back = backArrowButton(host);
    title = static_cast<ElideLabel*>(sharePageTitle(QString(), true));
    QWidget* header = sharePageHeader(back, title, nullptr);
    box->addWidget(sharePageFrame(header, buildBody(), buildFooter(), QStringLiteral("orvoShareConnScroll"),
                                  QStringLiteral("orvoShareConnVp"), &area));
    if (host.window) area->viewport()->installEventFilter(host.window);
    area->viewport()->installEventFilter(this);
}

bool ShareConnPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area->viewport() && event->type() == QEvent::Resize) fitQr();
    return QWidget::eventFilter(watched, event);
}

QWidget* ShareConnPage::block(QWidget* inner)
{
    auto* wrapper = new QWidget;
    auto* box = new QVBoxLayout(wrapper);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(inner);
    return wrapper;
}

QWidget* ShareConnPage::buildBody()
{
    auto* body = new QWidget;
    bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 6, 16, 6);
    bodyLayout->setSpacing(12);
    note = shareText(QString(), 13, 500, "#E4E4E7");
    noteBox = block(note);
    noteBox->hide();
    bodyLayout->addWidget(noteBox);
    copy = makeSharePill(t("Copy", "Скопировать"), IconCopy);
    connect(copy, &QPushButton::clicked, this, &ShareConnPage::copyClicked);
    bodyLayout->addWidget(copy);
    copyString = makeSharePill(t("Copy config string", "Скопировать строку конфигурации"), IconCopy);
    connect(copyString, &QPushButton::clicked, this, &ShareConnPage::copyStringClicked);
    copyStringBox = block(copyString);
    copyStringBox->hide();
    bodyLayout->addWidget(copyStringBox);
    settings = makeSharePill(t("Show connection settings", "Показать настройки подключения"), -1);
    connect(settings, &QPushButton::clicked, this, &ShareConnPage::settingsClicked);
    bodyLayout->addWidget(settings);
    tooLarge = makeInfoCard(t("This config is too large for a QR code. Share the file or copy the connection "
                              "settings instead.",
                              "Эта конфигурация слишком велика для QR-кода. Поделитесь файлом или скопируйте "
                              "настройки подключения."));
    tooLarge->hide();
    bodyLayout->addWidget(tooLarge);
    refused = makeInfoCard(QString());
    // The card's text label (its icon label does not wrap) says why there is no code.
    for (QLabel* label : refused->findChildren<QLabel*>()) {
        if (label->wordWrap()) refusedText = label;
    }
    refused->hide();
    bodyLayout->addWidget(refused);
    bodyLayout->addStretch(1);
    bodyLayout->addWidget(buildQrBlock());
    bodyLayout->addStretch(1);
    return body;
}

QWidget* ShareConnPage::buildQrBlock()
{
    qrBlock = new QWidget;
    auto* box = new QVBoxLayout(qrBlock);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    qrBox = new QFrame;
    qrBox->setFixedSize(kQrFrame, kQrFrame);
    qrBox->setStyleSheet(
        themed(QStringLiteral("QFrame{background-color:#FFFFFF;border:none;border-radius:16px;}")));
    qr = new QLabel(qrBox);
    qr->setGeometry(10, 10, kQrFrame - 20, kQrFrame - 20);
    qr->setAlignment(Qt::AlignCenter);
    qr->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    box->addWidget(qrBox, 0, Qt::AlignHCenter);
    QLabel* hint =
        shareText(t("To read the QR code in the ORVO app, tap + in the main menu → 'QR code'",
                    "Для считывания QR-кода в приложении ORVO выберите + в главном меню → 'QR-код'"),
                  13, 500, "#A1A1AA");
    hint->setAlignment(Qt::AlignCenter);
    hintBox = block(hint);
    box->addWidget(hintBox);
    qrBlock->hide();
    return qrBlock;
}

QWidget* ShareConnPage::buildFooter()
{
    auto* footer = new QWidget;
    auto* box = new QVBoxLayout(footer);
    box->setContentsMargins(16, 16, 16, 16);
    share = shareActionButton(t("Share", "Поделиться"));
    connect(share, &QPushButton::clicked, this, &ShareConnPage::shareClicked);
    box->addWidget(share);
    return footer;
}

void ShareConnPage::showContent(const ShareContent& content, const QString& noteText)
{
    title->setText(content.header);
    copyStringBox->setVisible(!content.nativeString.isEmpty());
    parts = content.qrParts;
    const bool oneCode = parts.size() == 1;
    qrBlock->setVisible(oneCode);
    const bool confWithoutCode =
        content.fileExt == QLatin1String(".conf") && parts.isEmpty() && !content.configText.isEmpty();
    tooLarge->setVisible(parts.size() > 1 || confWithoutCode);
    refusedText->setText(content.qrError);
    refused->setVisible(!content.qrError.isEmpty());
    note->setText(noteText);
    noteBox->setVisible(!noteText.isEmpty());
    qrIndex = 0;
    qr->clear();
    if (!parts.isEmpty()) updateQr();
    QTimer::singleShot(0, this, &ShareConnPage::fitQr);
}

void ShareConnPage::fitQr()
{
    if (parts.isEmpty() || qrBlock->isHidden()) return;
    int modules = 0;
    for (const QString& part : parts)
        modules = std::max(modules, qrSize(part));
    if (modules <= 0) return;
    QWidget* viewport = area->viewport();
    const int bodyHeight = bodyLayout->hasHeightForWidth()
                               ? bodyLayout->totalHeightForWidth(viewport->width())
                               : bodyLayout->totalSizeHint().height();
    const int room = viewport->height() - (bodyHeight - qrBox->height());
    const int px = std::max(kMinModule, (std::min(room, kQrFrame) - 20) / modules);
    const int side = px * modules;
    qrBox->setFixedSize(side + 20, side + 20);
    qr->setGeometry(10, 10, side, side);
    updateQr();
}

void ShareConnPage::updateQr()
{
    if (parts.isEmpty()) return;
    const QString& part = parts.at(qrIndex % int(parts.size()));
    qr->setPixmap(QPixmap::fromImage(renderQrImage(part, qr->width(), tc(Qt::white))));
}
