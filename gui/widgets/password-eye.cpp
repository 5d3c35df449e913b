#include "gui/widgets/password-eye.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/icon-catalogue.h"

#include <QEvent>
#include <QLineEdit>

PasswordEye::PasswordEye(QLineEdit* field) : QToolButton(field), edit(field)
{
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(20, 20));
    setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;}"));
    edit->setEchoMode(QLineEdit::Password);
    // The text never runs under the eye.
    edit->setTextMargins(0, 0, 36, 0);
    edit->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, &PasswordEye::toggle);
    showIcon();
    place();
}

void PasswordEye::toggle()
{
    shown = !shown;
    edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    showIcon();
}

bool PasswordEye::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit && event->type() == QEvent::Resize) place();
    return QToolButton::eventFilter(watched, event);
}

void PasswordEye::place()
{
    move(edit->width() - width(), (edit->height() - height()) / 2);
}

void PasswordEye::showIcon()
{
    setIcon(QIcon(makeIcon(shown ? IconEyeOff : IconEye, tc(QColor(161, 161, 170)), 40)));
}
