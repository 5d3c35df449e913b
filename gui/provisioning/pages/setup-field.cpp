#include "gui/provisioning/pages/setup-field.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QString fieldStyle(bool marked)
{
    return themed(QStringLiteral("QFrame#setupField{background-color:#1F1F23;border:1px solid %1;"
                                 "border-radius:16px;}")
                      .arg(QLatin1String(marked ? "#D9534F" : "#A1A1AA")));
}

QLabel* plainLabel(const QString& text, int px, int weight, const char* colour)
{
    auto* label = new QLabel(text);
    label->setFont(refFont(px, weight, 0));
    label->setStyleSheet(
        themed(QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour))));
    return label;
}

void styleEdit(QLineEdit* edit)
{
    edit->setFont(refFont(15, 600, 0));
    edit->setStyleSheet(
        themed(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:#E4E4E7;}")));
    QPalette colours = edit->palette();
    colours.setColor(QPalette::PlaceholderText, tc(QColor(138, 138, 140)));
    edit->setPalette(colours);
}

} // namespace

SetupField::SetupField(QLineEdit* edit, const QString& hintText, const QString& errorText)
    : lineEdit(edit), hint(plainLabel(hintText, 12, 400, "#7C7C7E")),
      error(plainLabel(errorText, 13, 500, "#F87171"))
{
    setObjectName(QStringLiteral("setupField"));
    setStyleSheet(fieldStyle(false));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 10, 14, 10);
    box->setSpacing(2);
    styleEdit(edit);
    box->addWidget(edit);
    hint->setContentsMargins(2, 0, 0, 0); // under the edit's text, which sits 2 px in
    box->addWidget(hint);
    hint->setVisible(!hintText.isEmpty() && edit->text().isEmpty());
    connect(edit, &QLineEdit::textChanged, hint, [this, hintText](const QString& text) {
        hint->setVisible(!hintText.isEmpty() && text.isEmpty());
    });
    error->setWordWrap(true);
    error->hide();
}

void SetupField::markEmpty(bool empty)
{
    marked = empty;
    error->setVisible(empty);
    setStyleSheet(fieldStyle(empty));
}

SetupField* makeSetupField(QLineEdit* edit, const QString& hint, const QString& errorText, QLabel** errorOut)
{
    auto* field = new SetupField(edit, hint, errorText);
    if (errorOut) *errorOut = field->errorLabel();
    return field;
}
