#include "gui/profiles/pages/page-helpers.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/icon-catalogue.h"

#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

QToolButton* headerIconButton(int icon, const QString& style)
{
    auto* button = new QToolButton;
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(makeIcon(icon, tc(QColor(228, 228, 231)), 52)));
    button->setIconSize(QSize(24, 24));
    button->setStyleSheet(themed(style));
    return button;
}

QLineEdit* formField(const QString& placeholder)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setStyleSheet(themed(
        QStringLiteral("QLineEdit{background-color:@bgBase@;border:1px solid @borderMedium@;border-radius:"
                       "12px;padding:12px 14px;color:@textPrimary@;font-size:14px;}QLineEdit:focus{border:"
                       "2px solid @borderFocus@;}")));
    return field;
}
