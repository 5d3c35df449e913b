/*
 * Builds a page with one main switch and one switch row per category, and writes every flip
 * straight to GeoRoutingChoice. A click travels from the row to setChecked(), then through the
 * switch's onToggled to the store. refresh() goes the other way and sets the switches silently,
 * then hands the collected lock list to splitLocked().
 */
#include "gui/settings/pages/geo-routing-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/geo-routing-choice.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/toggle.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace PageParts;

// Only a reference to ports is kept, so the PreferencePorts must outlive the page. The constructor
// does not call refresh(); until someone does, the switches do not show the stored values.
GeoRoutingPage::GeoRoutingPage(const PreferencePorts& ports, QWidget* parent) : QWidget(parent), ports(ports)
{
    auto* content = new QWidget;
    QVBoxLayout* box = vbox(content, 16, 6, 16, 6);
    geoToggle = new Toggle;
    geoToggle->onToggled = [this](bool on) {
        GeoRoutingChoice::setEnabled(on);
        emit splitStateChanged();
    };
    geoMainRow = flipRow(GeoRoutingChoice::mainTitle(), GeoRoutingChoice::mainSubtitle(), geoToggle);
    box->addWidget(geoMainRow);
    box->addSpacing(16);
    QLabel* explanation = wrappedLabel(GeoRoutingChoice::explanation(), 16, 400, "#E4E4E7");
    box->addWidget(explanation);
    box->addSpacing(20);
    geoLockList << geoMainRow << explanation;
    for (const GeoRoutingChoice::Category& category : GeoRoutingChoice::categories()) {
        // Filled through the out parameter. Code "cn" goes to geoCnToggle and any other code to
        // geoRuToggle, so a further category would need a pointer of its own for refresh() to
        // reach its switch.
        Toggle* toggle = nullptr;
        QFrame* row = makeGeoCategoryRow(category.title, category.code, category.subtitle, &toggle);
        (category.code == QLatin1String("cn") ? geoCnToggle : geoRuToggle) = toggle;
        box->addWidget(row);
        geoLockList << row;
    }
    box->addStretch(1);
    auto* card = new LuxSheet;
    vbox(card, 0, 6, 0, 6)->addWidget(content, 1);
    auto* background = new LuxBg;
    background->panelTop = 6;
    vbox(background, 10, 10, 10, 10)->addWidget(card, 1);
    fill(this, headedPage(ports.host, GeoRoutingChoice::title(), background));
}

// The switch leaves its own clicks to the row, so one click flips it once.
QFrame* GeoRoutingPage::flipRow(const QString& title, const QString& subtitle, Toggle* toggle)
{
    toggle->interactive = false;
    // The guard turns null once the switch is deleted, so a click action still held then does
    // nothing.
    QPointer<Toggle> guarded = toggle;
    QFrame* row = makeRow(
        ports.host, QPixmap(), title, subtitle, toggle,
        [guarded] {
            if (guarded && guarded->isEnabled()) guarded->setChecked(!guarded->isChecked());
        },
        tc(QColor(250, 250, 250)));
    fitRowIntoPadding(row, 16); // the page's content pads its sides
    return row;
}

QFrame* GeoRoutingPage::makeGeoCategoryRow(const QString& title, const QString& code, const QString& subtitle,
                                           Toggle** out)
{
    auto* toggle = new Toggle;
    // The code is captured by value because the handler runs long after the constructor's loop has
    // ended.
    toggle->onToggled = [code](bool on) { GeoRoutingChoice::setCategory(code, on); };
    *out = toggle;
    return flipRow(title, subtitle, toggle);
}

void GeoRoutingPage::refresh()
{
    const GeoRoutingChoice::View view = GeoRoutingChoice::view();
    if (geoToggle) geoToggle->setCheckedSilently(view.enabled);
    if (geoRuToggle) geoRuToggle->setCheckedSilently(view.ru);
    if (geoCnToggle) geoCnToggle->setCheckedSilently(view.cn);
    splitLocked(ports, geoLockList);
}
