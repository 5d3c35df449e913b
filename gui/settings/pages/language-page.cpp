/*
 * Lays out one row per entry of LanguageList::rows() and passes a click on it to
 * LanguageList::pick() with the elevation state and the restart port.
 */
#include "gui/settings/pages/language-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/language-list.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/row-builders.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace PageParts;

// The rows are built once, here, so the check mark stays on the language that was current at
// construction.
LanguagePage::LanguagePage(const PreferencePorts& ports, const QString& appDir, const QString& currentCode,
                           QWidget* parent)
    : QWidget(parent), ports(ports)
{
    auto* body = new QWidget;
    QVBoxLayout* box = vbox(body, 0, 0, 0, 0);
    for (const LanguageRow& language : LanguageList::rows(appDir, currentCode)) {
        const QString code = language.code;
        // The handler uses its own copy of the code, as the loop variable is gone by the time of a
        // click. It needs this->ports because a bare ports would name the constructor's parameter,
        // which is not captured.
        QFrame* row = makeRow(
            ports.host, QPixmap(), language.title, QString(),
            valueCaption(language.current ? QStringLiteral("✓") : QString()),
            [this, code] { LanguageList::pick(code, this->ports.isElevated(), this->ports.restart); },
            tc(QColor(228, 228, 231)));
        box->addWidget(row);
        // Both lists grow together, so codes() and rows() match index by index.
        rowCodes << code;
        rowFrames << row;
    }
    fill(this,
         buildSubPage(ports.host, LanguageList::title(), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
}

QList<QFrame*> LanguagePage::rows() const
{
    QList<QFrame*> out;
    for (QFrame* row : rowFrames)
        out << row;
    return out;
}
