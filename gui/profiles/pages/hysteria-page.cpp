/*
 * Builds a form from a list of placeholder texts, one line edit for each, and hands the entered
 * texts on when the button is clicked. The fields are found again by position, so the Field
 * values, the placeholders and the returned form depend on one another. Nothing is checked or
 * filled in here: the receiver of addRequested gets the texts as typed.
 */
#include "gui/profiles/pages/hysteria-page.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/pages/page-helpers.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/password-eye.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The values are indices into the list of line edits, so they must start at 0 and follow the order
// of placeholders().
enum Field : int
{
    Address,
    Port,
    Password,
    Sni,
    Obfs,
    Pin,
    Name,
};

// One field is made per entry, so a new entry also needs its place in Field and in form().
QStringList placeholders()
{
    return {t("Server address", "Адрес сервера"),
            t("Port (default 443)", "Порт (по умолчанию 443)"),
            t("Auth password", "Пароль авторизации"),
            t("SNI (e.g. www.wikipedia.org)", "SNI (напр. www.wikipedia.org)"),
            t("Obfs password (salamander, optional)", "Пароль obfs (salamander, необязательно)"),
            t("Cert SHA256 pin (self-signed, optional)", "SHA256-пин серта (self-signed, необязательно)"),
            t("Name (optional)", "Имя (необязательно)")};
}

} // namespace

HysteriaPage::HysteriaPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* container = new QWidget;
    auto* box = new QVBoxLayout(container);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(8);
    const QStringList texts = placeholders();
    for (int i = 0; i < texts.size(); ++i) {
        QLineEdit* field = formField(texts.at(i));
        // Both passwords are secrets: dots until the eye shows them.
        if (i == Password || i == Obfs) new PasswordEye(field);
        // Appended in loop order, which makes edits[Port] the field made from the second
        // placeholder.
        edits << field;
        box->addWidget(field);
    }
    add = new QPushButton(t("Add server", "Добавить сервер"));
    add->setObjectName(QStringLiteral("primaryPill"));
    add->setFixedHeight(48);
    add->setCursor(Qt::PointingHandCursor);
    // The form is read at the moment of the click, so the signal carries the current texts.
    connect(add, &QPushButton::clicked, this, [this] { emit addRequested(form()); });
    box->addWidget(add);
    auto* body = new QWidget;
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(0, 0, 0, 0);
    bodyBox->setSpacing(0);
    bodyBox->addWidget(container);
    // Keeps the fields together at the top when the page is taller than the form.
    bodyBox->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSubPage(host, t("Hysteria2 server", "Сервер Hysteria2"), body, nullptr, 10, 6, 4,
                                   nullptr, nullptr, nullptr));
}

QList<QLineEdit*> HysteriaPage::fields() const
{
    return edits;
}

HysteriaForm HysteriaPage::form() const
{
    const QList<QLineEdit*> f = fields();
    // The values are matched by position, so this order has to follow that of HysteriaForm. An
    // empty port stays an empty string; the 443 in the placeholder is not put in here.
    return {f[Address]->text(), f[Port]->text(), f[Password]->text(), f[Sni]->text(),
            f[Obfs]->text(),    f[Pin]->text(),  f[Name]->text()};
}
