#include "gui/provisioning/pages/ovpn-install-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/provisioning/pending-setup.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/segmented-control.h"

#include <QBoxLayout>
#include <QEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QLabel* text(const QString& value, int px, int weight, const char* colour)
{
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    label->setFont(refFont(px, weight, 0));
    label->setStyleSheet(
        themed(QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour))));
    return label;
}

QString openVpnDescription()
{
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (info.id == QLatin1String("openvpn")) return info.description;
    }
    return {};
}

} // namespace

int portFromText(const QString& value)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok && isOvpnPort(number) ? number : 0;
}

OvpnInstallPage::OvpnInstallPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    QWidget* body = buildBody();
    box->addWidget(buildSubPage(host, t("Installing OpenVPN", "Устанавливается OpenVPN"), body, buildFooter(),
                                10, 6, 4, nullptr, nullptr, nullptr));
    body->layout()->setContentsMargins(16, 6, 16, 6);
}

QWidget* OvpnInstallPage::buildBody()
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setSpacing(12);
    box->addWidget(text(openVpnDescription(), 16, 400, "#E4E4E7"));
    more = new QPushButton(t("More detailed", "Подробнее"));
    more->setFixedHeight(40);
    more->setCursor(Qt::PointingHandCursor);
    more->setFont(refFont(16, 600, 0));
    more->setStyleSheet(themed(QStringLiteral(
        "QPushButton{background:transparent;color:#FDBA74;border:none;border-radius:12px;text-align:left;"
        "padding:0 4px;}QPushButton:hover{background-color:rgba(250,250,250,20);}")));
    connect(more, &QPushButton::clicked, this, &OvpnInstallPage::moreDetailedClicked);
    box->addWidget(more);
    box->addSpacing(12);
    box->addWidget(text(t("Network protocol", "Сетевой протокол"), 16, 400, "#A1A1AA"));
    box->addWidget(
        makeSegmented({QStringLiteral("UDP"), QStringLiteral("TCP")}, &udp, &tcp, [this](int index) {
            emit transportChosen(index == 1 ? QStringLiteral("tcp") : QStringLiteral("udp"));
        }));
    box->addSpacing(16 - box->spacing());
    box->addWidget(buildPortField());
    error = text(t("Port must be in the range from 1 to 65535", "Порт должен быть в диапазоне от 1 до 65535"),
                 14, 400, "#F87171");
    error->hide();
    box->addWidget(error);
    connect(port, &QLineEdit::textChanged, this, &OvpnInstallPage::showPortError);
    return body;
}

QFrame* OvpnInstallPage::buildPortField()
{
    field = new QFrame;
    field->setObjectName(QStringLiteral("portField"));
    field->setStyleSheet(themed(QStringLiteral(
        "QFrame#portField{background-color:#1F1F23;border:1px solid #A1A1AA;border-radius:16px;}"
        "QFrame#portField[focused=\"true\"]{border:2px solid #E4E4E7;}")));
    auto* box = new QVBoxLayout(field);
    box->setContentsMargins(16, 10, 16, 10);
    box->setSpacing(2);
    QLabel* caption = text(t("Port", "Порт"), 13, 500, "#A1A1AA");
    caption->setWordWrap(false);
    box->addWidget(caption);
    port = new QLineEdit;
    port->setFont(refFont(16, 400, 0));
    port->setStyleSheet(
        themed(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:#FAFAFA;}")));
    port->setValidator(new QIntValidator(1, 65535, port));
    port->setMaxLength(5);
    port->installEventFilter(this);
    box->addWidget(port);
    return field;
}

bool OvpnInstallPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == port && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        field->setProperty("focused", type == QEvent::FocusIn);
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* OvpnInstallPage::buildFooter()
{
    auto* footer = new QWidget;
    auto* box = new QVBoxLayout(footer);
    box->setContentsMargins(16, 10, 16, 12);
    install = new QPushButton(t("Install", "Установить"));
    install->setObjectName(QStringLiteral("primaryPill"));
    install->setFixedHeight(48);
    install->setCursor(Qt::PointingHandCursor);
    connect(install, &QPushButton::clicked, this, &OvpnInstallPage::installClicked);
    box->addWidget(install);
    return footer;
}

void OvpnInstallPage::setPort(int value)
{
    port->setText(QString::number(value));
}

int OvpnInstallPage::portValue() const
{
    return portFromText(port->text());
}

void OvpnInstallPage::showPortError()
{
    error->setVisible(portValue() == 0);
}
