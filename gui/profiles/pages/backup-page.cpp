/*
 * Lays out a static page: an introduction, a light warning card and, pushed to the bottom, two
 * buttons. Clicks only leave as signals, and no backup is written or read here. The body is
 * assembled first from blocks with their own margins, then handed to buildSubPage, which puts it
 * under the page's title.
 */
#include "gui/profiles/pages/backup-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/backup-document.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kMakeStyle[] =
    "QPushButton{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
    "@accentDefault@);color:#0A0A0B;border:none;border-radius:8px;padding:12px 16px;font-size:16px;"
    "font-weight:600;}QPushButton:hover{background-color:@accentLight@;}QPushButton:pressed{background-"
    "color:@accentDefault@;}";

// The info card, inverted: a light card with dark text, so it stands out.
QFrame* invertedWarningCard()
{
    // The card comes ready made, so it is recoloured afterwards by walking its labels: one with a
    // pixmap is taken for the icon and gets a dark one, the rest are taken for text. A picture
    // added to the card would be replaced by the info icon too.
    QFrame* card = makeInfoCard(backupWarningText());
    // QLabel derives from QFrame, so this selector also reaches the labels inside the card. That
    // is why the text labels below set their own transparent background.
    card->setStyleSheet(
        themed(QStringLiteral("QFrame{background-color:#FAFAFA;border:none;border-radius:16px;}")));
    for (QLabel* label : card->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            label->setPixmap(makeIcon(IconInfo, tc(QColor(0x18, 0x18, 0x1B)), 24));
        else
            label->setStyleSheet(themed(QStringLiteral("color:#18181B;background:transparent;border:none;")));
    }
    return card;
}

// Adds a nested box with margins of its own, so the blocks of the page can be spaced differently
// while the body itself has none. The new box belongs to the parent layout; the caller gets it
// back to fill.
QVBoxLayout* block(QVBoxLayout* parent, int left, int top, int right, int bottom)
{
    auto* box = new QVBoxLayout;
    box->setContentsMargins(left, top, right, bottom);
    parent->addLayout(box);
    return box;
}

} // namespace

BackupPage::BackupPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(0, 0, 0, 0);
    bodyBox->setSpacing(0);
    auto* intro =
        new QLabel(t("You can save your settings to a backup file to restore them the next time you "
                     "install the application.",
                     "Вы можете сохранить настройки в файл резервной копии, чтобы восстановить их при "
                     "следующей установке приложения."));
    intro->setWordWrap(true);
    intro->setFont(refFont(16, 400, 0));
    intro->setStyleSheet(themed(QStringLiteral("color:#E4E4E7;background:transparent;border:none;")));
    // The label was made without a parent; since the block already hangs in the body's layout,
    // adding the label makes it a child of the body.
    block(bodyBox, 16, 0, 16, 0)->addWidget(intro);
    warning = invertedWarningCard();
    block(bodyBox, 16, 16, 16, 24)->addWidget(warning);
    // Takes up the spare height, so the buttons stay at the lower end.
    bodyBox->addStretch(1);
    QVBoxLayout* buttons = block(bodyBox, 16, 16, 16, 16);
    buttons->setSpacing(12);
    make = new QPushButton(t("Make a backup", "Создать резервную копию"));
    make->setObjectName(QStringLiteral("primaryPill"));
    make->setCursor(Qt::PointingHandCursor);
    make->setStyleSheet(themed(QString::fromLatin1(kMakeStyle)));
    connect(make, &QPushButton::clicked, this, &BackupPage::makeBackupRequested);
    buttons->addWidget(make);
    restore = new QPushButton(t("Restore from backup", "Восстановить из резервной копии"));
    restore->setObjectName(QStringLiteral("secondaryPill"));
    restore->setCursor(Qt::PointingHandCursor);
    connect(restore, &QPushButton::clicked, this, &BackupPage::restoreRequested);
    buttons->addWidget(restore);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSubPage(host,
                                   t("Back up your configuration", "Создать резервную копию конфигурации"),
                                   body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
}
