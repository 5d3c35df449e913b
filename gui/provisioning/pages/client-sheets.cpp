#include "gui/provisioning/pages/client-sheets.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/provisioning/pages/share-page-frame.h"
#include "gui/provisioning/pages/sheet-parts.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-session.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QPushButton* sheetPill(const QString& text, const char* objectName)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(48);
    return button;
}

} // namespace

void openClientInfoSheet(BottomSheets& sheets, const ShareClient& client, std::function<void()> onRename,
                         std::function<void()> onEnd)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    layout->setContentsMargins(16, 10, 16, 16);
    layout->addWidget(sheetLabel(client.name, 24, 500, 0.4, "#FAFAFA"));
    if (!client.created.isEmpty()) {
        layout->addSpacing(6);
        layout->addWidget(sheetLabel(t("Creation date: %1", "Дата создания: %1").arg(client.created), 16, 400,
                                     -0.4, "#E4E4E7"));
    }
    layout->addSpacing(6);
    layout->addWidget(sheetLabel(ShareSession::kindText(client), 13, 500, 0, "#A1A1AA"));
    layout->addSpacing(24);
    QPushButton* rename = sheetPill(t("Rename", "Переименовать"), "secondaryPill");
    QObject::connect(rename, &QPushButton::clicked, rename, std::move(onRename));
    layout->addWidget(rename);
    layout->addSpacing(12);
    QPushButton* end =
        sheetPill(client.isUser() ? t("Revoke", "Отозвать") : t("Remove", "Удалить"), "secondaryPill");
    QObject::connect(end, &QPushButton::clicked, end, std::move(onEnd));
    layout->addWidget(end);
    sheets.fitAndShowSheet(0, true);
}

void openClientRenameSheet(BottomSheets& sheets, const QString& name,
                           std::function<QString(const QString&)> onSave)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    layout->setContentsMargins(16, 10, 16, 16);
    QLineEdit* edit = nullptr;
    QFrame* field = makeFieldRow(sheets.host(), t("Client name", "Имя клиента"), &edit, kClientNameLength);
    styleShareField(field);
    layout->addWidget(field);
    edit->setText(name);
    QLabel* error = sheetLabel(QString(), 13, 500, 0, "#F87171");
    error->setObjectName(QStringLiteral("clientRenameError"));
    error->hide();
    layout->addWidget(error);
    layout->addSpacing(16);
    QPushButton* save = sheetPill(t("Save", "Сохранить"), "primaryPill");
    layout->addWidget(save);
    QPointer<BottomSheets> slot(&sheets);
    QObject::connect(save, &QPushButton::clicked, save, [slot, edit, error, name, onSave] {
        const QString next = edit->text().trimmed();
        if (next.isEmpty() || next == name) return;
        const QString why = onSave(next);
        if (why.isEmpty()) {
            if (slot) slot->closeSheet();
            return;
        }
        error->setText(why);
        error->show();
        if (slot) slot->fitAndShowSheet(0, true);
    });
    sheets.fitAndShowSheet(0, true);
}

void openConfigTextSheet(BottomSheets& sheets, const QString& title, const QString& text)
{
    QVBoxLayout* layout = openBackSheet(sheets, 0);
    QLabel* heading = sheetLabel(title, 18, 400, -0.4, "#FAFAFA");
    heading->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(heading);
    auto* view = new QPlainTextEdit(text);
    view->setObjectName(QStringLiteral("configTextView"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(refFont(16, 400, -0.4));
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAnywhere);
    view->setStyleSheet(themed(
        QStringLiteral("QPlainTextEdit{background:transparent;border:none;color:#E4E4E7;padding:0 16px;}")));
    layout->addWidget(view, 1);
    sheets.fitAndShowSheet(int(sheets.host().window->height() * 0.9), true);
}
