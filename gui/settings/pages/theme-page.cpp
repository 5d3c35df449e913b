/*
 * Lists the themes of ThemeChoice as rows and hands a click to ThemeChoice::pick. The check mark
 * is set while the page is built and is not updated later.
 */
#include "gui/settings/pages/theme-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/theme-choice.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/row-builders.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace PageParts;

ThemePage::ThemePage(const PreferencePorts& ports, QWidget* parent) : QWidget(parent), ports(ports)
{
    auto* body = new QWidget;
    QVBoxLayout* box = vbox(body, 0, 0, 0, 0);
    for (const ThemeRow& theme : ThemeChoice::rows()) {
        const QString value = theme.value;
        // The handler reads elevation and the restart port at the click, not when the page is
        // built. Writing this->ports names the member, as the constructor's parameter of the same
        // name is not captured.
        QFrame* row = makeRow(
            ports.host, QPixmap(), theme.title, theme.subtitle,
            valueCaption(theme.current ? QStringLiteral("✓") : QString()),
            [this, value] { ThemeChoice::pick(value, this->ports.isElevated(), this->ports.restart); },
            tc(QColor(228, 228, 231)));
        box->addWidget(row);
        // Both lists grow together, so index i in values() and in rows() is the same theme.
        rowValues << value;
        rowFrames << row;
    }
    fill(this,
         buildSubPage(ports.host, ThemeChoice::title(), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
}

QList<QFrame*> ThemePage::rows() const
{
    QList<QFrame*> out;
    for (QFrame* row : rowFrames)
        out << row;
    return out;
}
