/*
 * Builds the rename sheet as a strip with two layers: a transparent backdrop that catches taps,
 * and above it the card with the field and Save. Neither layer sits in a layout, so the
 * constructor creates both and place() gives them their geometry, then and on later page resizes.
 * Return in the field and a tap on Save emit saveRequested with the same text, while a backdrop
 * tap and the card's dismissal emit closeRequested. The sheet neither hides nor deletes itself:
 * whoever receives the signals ends it.
 */
#include "gui/profiles/pages/server-rename-sheet.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/lux-grab.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/sheet-card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ServerRenameSheet::ServerRenameSheet(QWidget* page, const QString& name) : QFrame(page)
{
    setStyleSheet(themed(QStringLiteral("background:transparent;")));
    // Made before the card, so it is stacked beneath it. At rest the card covers all but the top 8
    // pixels, and those are what a tap can reach.
    auto* backdrop = new ClickFrame(this);
    backdrop->setObjectName(QStringLiteral("renameBackdrop"));
    backdrop->setStyleSheet(QStringLiteral("background:transparent;"));
    backdrop->action = [this] { emit closeRequested(); };
    sheetCard = new SheetCard(this);
    sheetCard->setStyleSheet(
        themed(QStringLiteral("ClickFrame{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 "
                              "@bgPanelAlt@,stop:1 @bgPanel@);"
                              "border-top-left-radius:16px;border-top-right-radius:16px;border:none;}")));
    sheetCard->restY = kCardTop;
    sheetCard->maxY = page->height();
    sheetCard->onDismiss = [this] { emit closeRequested(); };
    auto* box = new QVBoxLayout(sheetCard);
    box->setContentsMargins(16, 10, 16, 16);
    box->setSpacing(24);
    box->addWidget(new LuxGrab, 0, Qt::AlignHCenter);
    // Also sets `field`, which the focus and selection calls below dereference.
    box->addWidget(buildField(name));
    box->addWidget(buildSave());
    // Page resizes reach eventFilter() only through this. The first placement is done by hand, as
    // no resize need follow.
    page->installEventFilter(this);
    place();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    raise();
    show();
}

QWidget* ServerRenameSheet::buildField(const QString& name)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("renameField"));
    frame->setFixedHeight(64);
    // Bound to the object name so that it matches this frame alone: QLabel derives from QFrame, so
    // a bare QFrame selector would match the caption too.
    frame->setStyleSheet(themed(QStringLiteral(
        "QFrame#renameField{background-color:#1F1F23;border:1px solid #A1A1AA;border-radius:16px;}")));
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(16, 8, 16, 10);
    box->setSpacing(2);
    auto* caption = new QLabel(t("Server name", "Имя сервера"));
    caption->setFont(refFont(13, 500, 0));
    caption->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    box->addWidget(caption);
    field = new QLineEdit(name);
    // Cuts the initial name as well: one of 35 characters shows its first 30, and saving sends
    // those.
    field->setMaxLength(30);
    field->setFont(refFont(15, 600, 0));
    field->setStyleSheet(
        themed(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;font-size:"
                              "15px;font-weight:600;color:#E4E4E7;}")));
    connect(field, &QLineEdit::returnPressed, this, [this] { emit saveRequested(field->text()); });
    box->addWidget(field);
    return frame;
}

QWidget* ServerRenameSheet::buildSave()
{
    auto* save = new ClickFrame;
    save->setObjectName(QStringLiteral("renameSave"));
    save->setFixedHeight(48);
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(themed(QStringLiteral(
        "ClickFrame{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
        "@accentDefault@);"
        "border:none;border-radius:16px;}ClickFrame:hover{background-color:@accentLight@;}ClickFrame:pressed{"
        "background-color:@accentDefault@;}")));
    auto* box = new QHBoxLayout(save);
    box->setContentsMargins(12, 0, 12, 0);
    auto* label = new QLabel(t("Save", "Сохранить"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(refFont(16, 600, -0.4));
    label->setStyleSheet(themed(QStringLiteral("color:#09090B;background:transparent;")));
    box->addWidget(label);
    // Reads the field at the tap, not now, so it sends what Return would.
    save->action = [this] { emit saveRequested(field->text()); };
    return save;
}

void ServerRenameSheet::place()
{
    QWidget* page = parentWidget();
    if (!page) return;
    // On a page 700 high the sheet starts at 700 - 190 = 510, and the card takes the lower 190 - 8
    // = 182 pixels of it.
    setGeometry(0, page->height() - kHeight, page->width(), kHeight);
    // No member keeps the backdrop, so it is found by the name given in the constructor; the two
    // strings must stay equal.
    if (auto* backdrop = findChild<ClickFrame*>(QStringLiteral("renameBackdrop"), Qt::FindDirectChildrenOnly))
        backdrop->setGeometry(rect());
    if (sheetCard) sheetCard->setGeometry(0, kCardTop, page->width(), kHeight - kCardTop);
}

bool ServerRenameSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the base class's answer is returned, so the page still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
}
