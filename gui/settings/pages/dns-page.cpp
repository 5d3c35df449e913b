#include "gui/settings/pages/dns-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/dns-settings.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace PageParts;

namespace {

QPushButton* pill(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

DnsPage::DnsPage(const PreferencePorts& ports, QWidget* parent) : QWidget(parent), ports(ports)
{
    auto* root = new QWidget;
    QVBoxLayout* rootBox = vbox(root, 0, 0, 0, 0);
    auto* content = new QWidget;
    QVBoxLayout* box = vbox(content, 16, 0, 16, 0);
    box->setSpacing(10);
    box->addWidget(wrappedLabel(DnsSettings::explanation(), 16, 400, "#E4E4E7"));
    const DnsSettings::Fields fields = DnsSettings::initialFields();
    QLineEdit* edit = nullptr;
    box->addWidget(makeDnsField(DnsSettings::primaryCaption(), fields.primary, &edit));
    dnsPrimaryEdit = edit;
    box->addWidget(makeDnsField(DnsSettings::secondaryCaption(), fields.secondary, &edit));
    dnsSecondaryEdit = edit;
    box->addSpacing(8);
    defaults = pill(DnsSettings::restoreText(), "secondaryPill");
    save = pill(DnsSettings::saveText(), "primaryPill");
    box->addWidget(defaults);
    box->addWidget(save);
    rootBox->addWidget(content);
    connect(defaults, &QPushButton::clicked, this, &DnsPage::onDnsDefaultsClicked);
    connect(save, &QPushButton::clicked, this, &DnsPage::onDnsSaveClicked);
    fill(this,
         buildSubPage(ports.host, DnsSettings::title(), root, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
}

QFrame* DnsPage::makeDnsField(const QString& caption, const QString& initial, QLineEdit** editOut)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("dnsField"));
    frame->setFixedHeight(64);
    frame->setStyleSheet(themed(QStringLiteral(
        "QFrame#dnsField{background-color:#1F1F23;border:1px solid #A1A1AA;border-radius:16px;}")));
    QVBoxLayout* box = vbox(frame, 16, 8, 16, 8);
    auto* label = new QLabel(caption);
    label->setStyleSheet(themed(
        QStringLiteral("color:#A1A1AA;font-size:13px;font-weight:500;background:transparent;border:none;")));
    box->addWidget(label);
    auto* edit = new QLineEdit(initial);
    edit->setFont(refFont(15, 600, 0));
    edit->setStyleSheet(
        themed(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:#E4E4E7;}")));
    box->addWidget(edit);
    if (editOut) *editOut = edit;
    return frame;
}

void DnsPage::onDnsSaveClicked()
{
    DnsSettings::save({dnsPrimaryEdit->text(), dnsSecondaryEdit->text()});
    ports.showToast(DnsSettings::savedText(), DnsSettings::kToastMs);
}

void DnsPage::onDnsDefaultsClicked()
{
    const DnsSettings::Fields fields = DnsSettings::defaults();
    dnsPrimaryEdit->setText(fields.primary);
    dnsSecondaryEdit->setText(fields.secondary);
}
