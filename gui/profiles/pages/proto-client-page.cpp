#include "gui/profiles/pages/proto-client-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/client-settings.h"
#include "gui/profiles/pages/page-helpers.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/scroll-areas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kSaveStyle[] =
    "QPushButton{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
    "@accentDefault@);color:#0A0A0B;border:none;border-radius:8px;padding:12px 16px;font-size:16px;font-"
    "weight:600;}QPushButton:hover{background-color:@accentLight@;}QPushButton:pressed{background-color:"
    "@accentDefault@;}";

// The field frames' own look: the page card makes everything below it transparent.
const char kFieldFrameStyle[] =
    "QFrame#portField{background-color:#1F1F23;border:1px solid #A1A1AA;border-radius:16px;}"
    "QFrame#portField[focused=\"true\"]{border:2px solid #E4E4E7;}";

QScrollArea* fieldsArea()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setObjectName(QStringLiteral("orvoProtoClientScroll"));
    area->setStyleSheet(transparentPageQss(area->objectName()));
    area->viewport()->setObjectName(QStringLiteral("orvoProtoClientVp"));
    area->viewport()->setStyleSheet(transparentPageQss(QStringLiteral("orvoProtoClientVp")));
    polishScrollArea(area);
    return area;
}

} // namespace

ProtoClientPage::ProtoClientPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageHeader(host, t("Connection settings", "Настройки подключения"), 0));
    auto* background = new LuxBg;
    background->panelTop = 6;
    auto* backgroundBox = new QVBoxLayout(background);
    backgroundBox->setContentsMargins(10, 10, 10, 10);
    backgroundBox->setSpacing(0);
    backgroundBox->addWidget(buildCard(host), 1);
    layout->addWidget(background, 1);
    auto* shortcut = new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (isVisible()) emit saveRequested();
    });
}

QWidget* ProtoClientPage::buildCard(const ToolkitHost& host)
{
    auto* sheet = new LuxSheet;
    auto* sheetBox = new QVBoxLayout(sheet);
    sheetBox->setContentsMargins(0, 6, 0, 6);
    auto* note = new QLabel(
        t("Changes apply on the next connection.", "Изменения применятся при следующем подключении."));
    note->setWordWrap(true);
    note->setStyleSheet(themed(
        QStringLiteral("font-size:13px;font-weight:500;color:#A1A1AA;background:transparent;border:none;")));
    auto* noteBox = new QVBoxLayout;
    noteBox->setContentsMargins(16, 0, 16, 6);
    noteBox->setSpacing(0);
    noteBox->addWidget(note);
    sheetBox->addLayout(noteBox);

    QScrollArea* area = fieldsArea();
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(16, 6, 16, 6);
    box->setSpacing(12);
    for (const ClientSettingField& field : clientSettingFields()) {
        QLineEdit* edit = nullptr;
        QFrame* frame = makeFieldRow(host, t(field.caption, field.captionRu), &edit, 0);
        frame->setStyleSheet(themed(QString::fromLatin1(kFieldFrameStyle)));
        edit->setProperty("cfgKey", QString::fromLatin1(field.key));
        edits << edit;
        box->addWidget(frame);
    }
    box->addStretch();
    area->setWidget(content);
    sheetBox->addWidget(area, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 6);
    save = new QPushButton(t("Save", "Сохранить"));
    save->setObjectName(QStringLiteral("primaryPill"));
    save->setFixedHeight(48);
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(themed(QString::fromLatin1(kSaveStyle)));
    connect(save, &QPushButton::clicked, this, &ProtoClientPage::saveRequested);
    footer->addWidget(save);
    sheetBox->addLayout(footer);
    return sheet;
}

QList<QLineEdit*> ProtoClientPage::fields() const
{
    return edits;
}

void ProtoClientPage::fill(const QJsonObject& profile)
{
    for (QLineEdit* edit : fields())
        edit->setText(clientFieldText(profile.value(edit->property("cfgKey").toString())));
}

QList<QPair<QString, QString>> ProtoClientPage::values() const
{
    QList<QPair<QString, QString>> out;
    for (QLineEdit* edit : fields())
        out.append({edit->property("cfgKey").toString(), edit->text()});
    return out;
}
