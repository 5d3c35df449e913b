#include "gui/widgets/ready-sheets.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/selection-glow.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

QLabel* fittedLabel(const QString& text, int px, int weight, const char* colour, int width)
{
    QLabel* label = wrappedLabel(text, px, weight, colour);
    label->setFixedHeight(label->heightForWidth(width) + 14);
    return label;
}

QPushButton* sheetButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFixedHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* questionButtons(BottomSheets& sheets, const QString& okLabel, const QString& cancelLabel,
                         std::function<void()> onOk, bool destructive, bool singleButton)
{
    auto* block = new QWidget;
    block->setFixedHeight(singleButton ? 68 : 124);
    auto* box = new QVBoxLayout(block);
    box->setContentsMargins(0, 20, 0, 0);
    box->setSpacing(8);
    QPushButton* ok = sheetButton(okLabel);
    if (destructive)
        ok->setStyleSheet(themed(QStringLiteral("QPushButton{background-color:@bgPanelAlt@;color:#F87171;"
                                                "border:1px solid @borderBold@;border-radius:"
                                                "8px;}QPushButton:hover{background-color:rgba(250,250,250,45)"
                                                ";}QPushButton:pressed{background-color:"
                                                "rgba(0,0,0,40);}")));
    else
        ok->setObjectName(QStringLiteral("primaryPill"));
    QObject::connect(ok, &QPushButton::clicked, ok, sheets.closeThen(std::move(onOk)));
    box->addWidget(ok);
    if (singleButton) return block;
    QPushButton* cancel = sheetButton(cancelLabel);
    cancel->setStyleSheet(themed(QStringLiteral(
        "QPushButton{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @bgAction@,stop:1 "
        "@textSecondary@);color:@textInverted@;border:none;border-radius:8px;}QPushButton:hover{"
        "background-color:@bgAction@;}QPushButton:pressed{background-color:@textSecondary@;}")));
    QObject::connect(cancel, &QPushButton::clicked, cancel, sheets.closeThen(nullptr));
    box->addWidget(cancel);
    return block;
}

QWidget* radioTitle(const QString& title)
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(16, 0, 16, 32);
    auto* label = new QLabel(title);
    label->setFont(refFont(24, 500, 0.4));
    label->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    box->addWidget(label);
    return row;
}

QPushButton* menuRow(BottomSheets& sheets, const AnchorMenuItem& item)
{
    auto* button = new QPushButton;
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(themed(QStringLiteral(
        "QPushButton{background:transparent;border:none;border-radius:12px;padding:12px 12px;outline:none;}"
        "QPushButton:hover{background-color:rgba(250, 250, 250, "
        "20);}QPushButton:pressed{background-color:rgba("
        "250, 250, 250, 26);}")));
    button->setFixedHeight(item.height);
    auto* box = new QVBoxLayout(button);
    box->setContentsMargins(12, 12, 12, 12);
    auto* label = new QLabel(item.text);
    label->setFont(refFont(15, 600, 0));
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(themed(QStringLiteral("color:%1;background:transparent;border:none;")
                                    .arg(QLatin1String(item.destructive ? "#F87171" : "#E4E4E7"))));
    box->addWidget(label);
    QObject::connect(button, &QPushButton::clicked, button, sheets.closeThen(item.action));
    return button;
}

} // namespace

QToolButton* sheetBackButton(BottomSheets& sheets)
{
    auto* button = new QToolButton;
    button->setIcon(QIcon(makeIcon(IconBack, tc(QColor(228, 228, 231)), 52)));
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(themed(QStringLiteral("QToolButton{background:transparent;border:none;}")));
    QObject::connect(button, &QToolButton::clicked, button, sheets.closeThen(nullptr));
    return button;
}

void openQuestionSheet(BottomSheets& sheets, const QString& title, const QString& text,
                       const QString& okLabel, const QString& cancelLabel, std::function<void()> onOk,
                       bool destructive, bool singleButton)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    const int width = sheets.host().window->width() - 32;
    // Once fixed, a label's height for width is its fixed height (text + 14).
    QLabel* titleLabel = fittedLabel(title, 15, 600, "#E4E4E7", width);
    layout->addWidget(titleLabel);
    int height = titleLabel->heightForWidth(width) + 84;
    if (!text.isEmpty()) {
        QLabel* textLabel = fittedLabel(text, 13, 500, "#A1A1AA", width);
        layout->addWidget(textLabel);
        height += textLabel->heightForWidth(width);
    }
    layout->addStretch();
    QWidget* block =
        questionButtons(sheets, okLabel, cancelLabel, std::move(onOk), destructive, singleButton);
    layout->addWidget(block);
    sheets.fitAndShowSheet(block->height() + height, true);
}

void openRadioSheet(BottomSheets& sheets, const QString& title, const QList<QString>& options, int current,
                    double heightFraction, std::function<void(int)> onPick)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    emptyLayout(layout);
    layout->setContentsMargins(4, 0, 4, 8);
    addSheetHeader(layout, sheetBackButton(sheets), 14);
    layout->addWidget(radioTitle(title));
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    wearFadeScrollBar(sheets.host(), area);
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    const QColor colour = tc(QColor(228, 228, 231));
    for (int i = 0; i < options.size(); ++i) {
        std::function<void()> pick = [onPick, i] {
            if (onPick) onPick(i);
        };
        QFrame* row = makeRow(sheets.host(), radioPixmap(i == current), options.at(i), QString(), nullptr,
                              sheets.closeThen(pick), colour);
        box->addWidget(row);
        if (i == current) glowSelected(row->layout()->itemAt(0)->widget(), nullptr);
    }
    box->addStretch();
    QWidget* window = sheets.host().window;
    body->setFixedWidth(window->width() - 8);
    area->setWidget(body);
    layout->addWidget(area, 1);
    sheets.fitAndShowSheet(int(window->height() * heightFraction), true);
}

QRect anchorMenuGeometry(QWidget* anchor, int width, int height)
{
    const QPoint p = anchor->mapTo(anchor->window(), QPoint(anchor->width(), 0));
    const int x = p.x() - width;
    const int y = p.y() - height - 8;
    return QRect(x <= 16 ? 16 : x, y <= 16 ? 16 : y, width, height);
}

void openAnchorMenu(BottomSheets& sheets, QWidget* anchor, int width, int height,
                    const QList<AnchorMenuItem>& items)
{
    sheets.closeSheet();
    QWidget* window = sheets.host().window;
    auto* overlay = new QFrame(window);
    sheets.sheetOverlay = overlay;
    overlay->setGeometry(0, 0, window->width(), window->height());
    overlay->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    auto* catcher = new ClickFrame(overlay);
    catcher->setGeometry(overlay->rect());
    catcher->setStyleSheet(themed(QStringLiteral("background:transparent;")));
    catcher->action = sheets.closeThen(nullptr);
    auto* card = new ClickFrame(overlay);
    card->setStyleSheet(themed(
        QStringLiteral("ClickFrame{background-color:#18181B;border:1px solid #3F3F46;border-radius:14px;}")));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(0);
    for (const AnchorMenuItem& item : items)
        box->addWidget(menuRow(sheets, item));
    card->setGeometry(anchor ? anchorMenuGeometry(anchor, width, height) : QRect(16, 16, width, height));
    overlay->show();
    overlay->raise();
}

void showInfoSheet(BottomSheets& sheets, std::function<void()> onCopy)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    layout->setContentsMargins(20, 10, 20, 24);
    layout->setSpacing(10);
    auto* title = new QLabel(t("Settings", "Настройки"));
    title->setStyleSheet(
        themed(QStringLiteral("font-size:17px;font-weight:600;background:transparent;border:none;")));
    layout->addWidget(title);
    layout->addSpacing(4);
    auto* caption = new QLabel(t("Build tag", "Тег сборки"));
    caption->setObjectName(QStringLiteral("muted"));
    caption->setStyleSheet(themed(QStringLiteral("background:transparent;border:none;")));
    layout->addWidget(caption);
    auto* line = new QHBoxLayout;
    auto* tag = new QLabel(QString::fromLatin1(kBuildTag));
    tag->setStyleSheet(themed(QStringLiteral("font-size:14px;background:transparent;border:none;")));
    line->addWidget(tag);
    line->addStretch();
    auto* copy = new QToolButton;
    copy->setIcon(QIcon(makeIcon(IconCopy, tc(QColor(228, 228, 231)), 52)));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setStyleSheet(
        themed(QStringLiteral("QToolButton{background:transparent;border:none;padding:4px;}")));
    QObject::connect(copy, &QToolButton::clicked, copy, [onCopy] {
        if (onCopy) onCopy();
    });
    line->addWidget(copy);
    layout->addLayout(line);
    sheets.fitAndShowSheet(0, true);
}
