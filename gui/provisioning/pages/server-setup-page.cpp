#include "gui/provisioning/pages/server-setup-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/provisioning/pages/setup-field.h"
#include "gui/provisioning/pages/setup-progress-panel.h"
#include "gui/provisioning/setup-progress.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QLabel* mutedText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(refFont(13, 500, 0));
    label->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    return label;
}

QLineEdit* formEdit(const QString& placeholder)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPixmap eyeIcon(bool plain)
{
    return makeIcon(plain ? IconEyeOff : IconEye, tc(QColor(0xE4, 0xE4, 0xE7)), 24);
}

} // namespace

ServerSetupPage::ServerSetupPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    QWidget* body = buildBody(host);
    box->addWidget(buildSubPage(host, t("Set up your server", "Настроить ваш сервер"), body, nullptr, 10, 6,
                                4, nullptr, nullptr, nullptr));
    // The scaffold takes the body's margins; the form has its own.
    body->layout()->setContentsMargins(16, 6, 16, 6);
}

QWidget* ServerSetupPage::buildBody(const ToolkitHost&)
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setSpacing(12);
    intro = mutedText(QString());
    box->addWidget(intro);
    box->addSpacing(4);
    address = formEdit(t("Server IP address:[port]", "IP-адрес:[порт] сервера"));
    user = formEdit(t("SSH username", "Имя пользователя SSH"));
    secret = buildSecretEdit();
    const struct
    {
        QLineEdit* edit;
        QString hint;
        QString error;
    } rows[] = {
        {address, QStringLiteral("255.255.255.255:22"),
         t("The server address field cannot be empty", "Поле с адресом сервера не может быть пустым")},
        {user, QStringLiteral("root"),
         t("The username field cannot be empty", "Поле с логином не может быть пустым")},
        {secret, QString(),
         t("The password/private key field cannot be empty",
           "Поле с паролем/закрытым ключом не может быть пустым")},
    };
    for (int i = 0; i < 3; ++i) {
        QLabel* error = nullptr;
        fields[i] = makeSetupField(rows[i].edit, rows[i].hint, rows[i].error, &error);
        box->addWidget(fields[i]);
        box->addWidget(error);
        connect(rows[i].edit, &QLineEdit::returnPressed, this, [this] { proceed->click(); });
    }
    box->addSpacing(4);
    panel = new SetupProgressPanel;
    box->addWidget(panel);
    info = buildInfoCard();
    box->addWidget(info);
    log = new QPlainTextEdit;
    log->setReadOnly(true);
    log->setFixedHeight(220);
    log->hide();
    box->addWidget(log);
    box->addStretch(1);
    proceed = new QPushButton(t("Continue", "Продолжить"));
    proceed->setObjectName(QStringLiteral("primaryPill"));
    proceed->setFixedHeight(48);
    proceed->setCursor(Qt::PointingHandCursor);
    proceed->setProperty("installing", false);
    connect(proceed, &QPushButton::clicked, this, &ServerSetupPage::continueClicked);
    box->addWidget(proceed);
    box->addSpacing(16 - box->spacing());
    note = mutedText(
        t("All the data you enter stays strictly confidential and is never passed to or disclosed to "
          "any third party.",
          "Все данные, которые вы вводите, останутся строго конфиденциальными и не будут переданы "
          "или раскрыты третьим лицам"));
    note->setAlignment(Qt::AlignCenter);
    box->addWidget(note);
    box->addSpacing(12);
    return body;
}

// Bullets by default; the eye inside the edit shows the text while it is on.
QLineEdit* ServerSetupPage::buildSecretEdit()
{
    QLineEdit* edit = formEdit(t("Password or SSH private key", "Пароль или закрытый ключ SSH"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setTextMargins(0, 0, 48, 0);
    eye = new QToolButton(edit);
    eye->setFixedSize(44, 44);
    eye->setCursor(Qt::PointingHandCursor);
    eye->setIcon(QIcon(eyeIcon(false)));
    eye->setIconSize(QSize(20, 20));
    eye->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;}"));
    connect(eye, &QToolButton::clicked, this, &ServerSetupPage::toggleEcho);
    edit->installEventFilter(this);
    return edit;
}

bool ServerSetupPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == secret && event->type() == QEvent::Resize)
        eye->move(secret->width() - eye->width(), (secret->height() - eye->height()) / 2);
    return QWidget::eventFilter(watched, event);
}

QFrame* ServerSetupPage::buildInfoCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("setupInfo"));
    card->setStyleSheet(themed(QStringLiteral("QFrame#setupInfo{background-color:@bgPanelAlt@;border:none;"
                                              "border-radius:16px;}")));
    auto* box = new QHBoxLayout(card);
    box->setContentsMargins(14, 12, 14, 12);
    box->setSpacing(12);
    auto* icon = new QLabel;
    icon->setFixedSize(20, 20);
    icon->setPixmap(makeIcon(IconInfo, tc(QColor(0xA1, 0xA1, 0xAA)), 20));
    icon->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    box->addWidget(icon, 0, Qt::AlignTop);
    box->addWidget(
        mutedText(t("SSH key requirements: ED25519 and RSA keys in PEM format are supported. Paste the "
                    "private key in full, including the BEGIN/END lines. If your key does not fit, "
                    "create a compatible one.",
                    "Требования к SSH-ключу: поддерживаются ключи ED25519 и RSA в формате PEM. "
                    "Вставьте закрытый ключ целиком, включая строки BEGIN/END. Если ваш ключ не "
                    "подходит, создайте совместимый ключ")),
        1);
    return card;
}

SetupField* ServerSetupPage::field(int index) const
{
    return index >= 0 && index < 3 ? fields[index] : nullptr;
}

void ServerSetupPage::setIntroText(const QString& text)
{
    intro->setText(text);
}

void ServerSetupPage::toggleEcho()
{
    const bool plain = secret->echoMode() == QLineEdit::Password;
    secret->setEchoMode(plain ? QLineEdit::Normal : QLineEdit::Password);
    eye->setIcon(QIcon(eyeIcon(plain)));
}

bool ServerSetupPage::readForm(Form* form)
{
    form->address = address->text().trimmed();
    form->user = user->text().trimmed();
    form->secret = secret->text();
    const bool empty[] = {form->address.isEmpty(), form->user.isEmpty(), form->secret.isEmpty()};
    for (int i = 0; i < 3; ++i)
        fields[i]->markEmpty(empty[i]);
    return !empty[0] && !empty[1] && !empty[2];
}

void ServerSetupPage::setFormVisible(bool visible)
{
    intro->setVisible(visible);
    for (SetupField* f : fields) {
        f->setVisible(visible);
        if (!visible) f->errorLabel()->hide();
    }
    info->setVisible(visible);
    note->setVisible(visible);
}

void ServerSetupPage::enterRunning(bool removal, const QString& protocolTitle)
{
    setFormVisible(false);
    panel->begin(removal ? t("Removing", "Удаление") : t("Installing", "Установка"), protocolTitle,
                 SetupProgress::installSteps(removal));
    proceed->setProperty("installing", true);
    proceed->setText(removal ? t("Cancel removal", "Отменить удаление")
                             : t("Cancel setup", "Отменить установку"));
    log->clear();
    log->hide();
}

void ServerSetupPage::markCancelled()
{
    proceed->setProperty("installing", false);
    proceed->setText(t("Continue", "Продолжить"));
}

void ServerSetupPage::resetForm()
{
    panel->end();
    setFormVisible(true);
    proceed->show();
    markCancelled();
    log->hide();
}

bool ServerSetupPage::isInstalling() const
{
    return proceed->property("installing").toBool();
}

void ServerSetupPage::takeRunLine(const QString& line, bool removal)
{
    log->appendPlainText(line);
    const int step = SetupProgress::stepForLine(line, removal);
    if (step >= 0) panel->paintSteps(step);
}
